#!/usr/bin/python3
"""Checks, at build time, that every translation in the compiled catalogues can be shown: a text's
context names the font that draws it (before any "|"), and every character must have a glyph in
that font data file (pitapita-assets font-missing); the kit's default font draws any text in code
page 932, so its texts must be in it; a "file" translation must name a file the game has.

Usage: check_catalogues.py PITAPITA_ASSETS DATA_DIR STAMP CATALOGUE.mo..."""
import gettext
import os
import subprocess
import sys


def main(argv):
    tool, data, stamp, catalogues = argv[1], argv[2], argv[3], argv[4:]
    failures = []
    for path in catalogues:
        with open(path, "rb") as f:
            texts = gettext.GNUTranslations(f)._catalog
        by_font = {}
        for key, text in texts.items():
            if not isinstance(key, str) or "\x04" not in key:
                continue  # the header
            context = key.split("\x04", 1)[0].split("|", 1)[0]
            if context == "file":
                if not os.path.isfile(os.path.join(data, text)):
                    failures.append(f"{path}: {text!r} is not a file in {data}")
            elif context == "default font":
                try:
                    text.encode("cp932")
                except UnicodeEncodeError:
                    failures.append(f"{path}: {text!r} is not in code page 932")
            else:
                by_font.setdefault(context, []).append(text)
        for font, lines in sorted(by_font.items()):
            dft = os.path.join(data, "Resource", "Fonts", font + ".dft")
            run = subprocess.run([tool, "font-missing", dft, *lines], capture_output=True, text=True)
            if run.returncode != 0:
                failures.append(f"{path}: with {font}.dft: {(run.stdout + run.stderr).strip()}")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    open(stamp, "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
