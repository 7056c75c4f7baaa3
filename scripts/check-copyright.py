#!/usr/bin/python3
"""Checks that debian/copyright states every tracked file's licence: each
stanza is whole, each licence named has its text, each pattern still matches a
file, and no font or font-derived file is left to the catch-all stanza of the
project's own licence. Usage: check-copyright.py [SOURCE_DIR]"""
import re
import subprocess
import sys

# Files that carry someone else's work unless a stanza says otherwise.
THIRD_PARTY = re.compile(r"\.(ttf|otf|ttc|woff2?|pfb|dft)$", re.I)


def paragraphs(text):
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields, name = {}, None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")) and name:
                fields[name] += "\n" + line
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
            else:
                raise ValueError(f"not a field: {line!r}")
        yield fields


def glob_to_regex(pattern):
    out = "".join(".*" if ch == "*" else "." if ch == "?" else re.escape(ch) for ch in pattern)
    return re.compile(out + r"\Z")


def main(root):
    problems = []
    files = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True,
                           text=True).stdout.split("\0")
    files = [f for f in files if f]
    paras = list(paragraphs(open(f"{root}/debian/copyright", encoding="utf-8").read()))
    header, rest = paras[0], paras[1:]
    if not header.get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"):
        problems.append("the first paragraph is not a DEP-5 header")
    stanzas = [p for p in rest if "Files" in p]
    texts = {p["License"].split("\n")[0].strip() for p in rest if "Files" not in p and "License" in p}
    for p in stanzas:
        what = "Files: " + p["Files"].split("\n")[0]
        for field in ("Copyright", "License"):
            if not p.get(field, "").strip():
                problems.append(f"{what}: no {field}")
        licence = p.get("License", "").split("\n")[0].strip()
        if licence and "\n" not in p.get("License", "") and licence not in texts:
            problems.append(f"{what}: the licence {licence} has no text in the file")
        p["patterns"] = [glob_to_regex(g) for g in p["Files"].split()]
        for glob, regex in zip(p["Files"].split(), p["patterns"]):
            if not any(regex.match(f) for f in files):
                problems.append(f"{what}: the pattern {glob} matches no tracked file")
    for f in files:
        # The last stanza that matches a file states its licence.
        matched = [p for p in stanzas if any(r.match(f) for r in p["patterns"])]
        if not matched:
            problems.append(f"{f}: no stanza covers it")
        elif THIRD_PARTY.search(f) and matched[-1]["Files"].split() == ["*"]:
            problems.append(f"{f}: a font or font-derived file needs a stanza of its own")
    for line in problems:
        print("debian/copyright:", line)
    print(f"debian/copyright: {len(files)} tracked files, {len(stanzas)} stanzas, "
          f"{'no problem' if not problems else str(len(problems)) + ' problems'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
