#!/usr/bin/python3
"""Measures how readable every text of the game is where it is drawn. The headless runner plays
the whole-game script twice, once as it is and once with --no-text, and captures every marked
screen; the pixels that differ are the texts. For each text line, each of its solid pixels is
compared with the pixel behind it (WCAG 2 contrast ratio of relative luminances), and the line
counts with the ratio that 95 % of its pixels reach. A text's own drop shadow (a pixel clearly
half as bright or less than the solid text pixel SHADOW px up and left of it, and no brighter
than what lies behind it, so a light glyph's anti-aliased edge does not count) is part of the text's drawing, not what
lies behind it: its pixels are left out, and the glyph's own pixels are judged against the panel
behind them (a shadow found this way is at least 2:1 from its glyph by construction). Prints the worst line per screen, and fails
when a line is under 4.5:1 (3:1 for lines 40 px tall and taller) or within 8 px of the edge
(a screen caught mid-fade is printed but not judged). Every language the game has a catalogue for
is measured: the Japanese as written, then each of LANGUAGES.

Usage: check_contrast.py BUILD_DIR [SCRIPT]   (run from the repository's top folder)"""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(TOP, "tests", "scripts", "whole_game.replay")
EDGE = 8
LARGE = 40
SHADOW = 2
LANGUAGES = ["en"]  # beside the Japanese as written


def captures_in(path):
    """[(name, frame)] of the script's '# capture: NAME' marks; a line 'N* ...' is N frames."""
    out, frame = [], 0
    for line in open(path, encoding="utf-8"):
        m = re.match(r"#\s*capture:\s*(\S+)", line.strip())
        if m:
            out.append((m.group(1), frame))
            continue
        body = line.split("#", 1)[0].strip()
        if body:
            rep = re.match(r"(\d+)\*", body)
            frame += int(rep.group(1)) if rep else 1
    return out


def run(replay, script, folder, marks, no_text, language):
    cmd = [replay, "--input", script]
    if language:
        cmd += ["--lang", language]
    for name, frame in marks:
        cmd += ["--capture", f"{frame}:{os.path.join(folder, name + '.png')}"]
    if no_text:
        cmd.append("--no-text")
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def luminance(rgb):
    c = rgb / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return c @ np.array([0.2126, 0.7152, 0.0722])


def contrast(a, b):
    return (np.maximum(a, b) + 0.05) / (np.minimum(a, b) + 0.05)


def lines_of(with_text, without):
    """[(bounding box, text colour, 95 % contrast)] for each text line of a screen."""
    diff = np.abs(with_text.astype(np.int32) - without.astype(np.int32)).max(axis=2)
    text = diff > 12
    # Solid pixels: inside the strokes, away from their anti-aliased edges.
    solid = ndimage.binary_erosion(text, np.ones((3, 3)))
    # Glyphs of one line join up across letter and word gaps.
    labels, n = ndimage.label(ndimage.binary_dilation(text, np.ones((15, 81))))
    lt, lb = luminance(with_text.astype(np.float64)), luminance(without.astype(np.float64))
    out = []
    for i, sl in enumerate(ndimage.find_objects(labels), start=1):
        own = (labels[sl] == i) & text[sl]
        if own.sum() < 12:
            continue
        core = own & solid[sl]
        if core.sum() < 12:  # thin strokes (the small default font): the strongest pixels
            d = diff[sl]
            core = own & (d >= np.percentile(d[own], 70))
        # Shadow pixels: text whose neighbour SHADOW px up and left is solid text and clearly lighter,
        # and which is no lighter than the background (a light glyph's soft edge is not a shadow).
        t, l = solid[sl], lt[sl]
        above = np.zeros_like(t)
        above[SHADOW:, SHADOW:] = t[:-SHADOW, :-SHADOW]
        l_above = np.zeros_like(l)
        l_above[SHADOW:, SHADOW:] = l[:-SHADOW, :-SHADOW]
        shadow = own & above & ((l_above + 0.05) >= 2 * (l + 0.05)) & (l <= lb[sl] + 0.02)
        glyph = core & ~shadow
        if glyph.sum() < 12:
            glyph = core
        ratio = contrast(l[glyph], lb[sl][glyph])
        ratio = np.percentile(ratio, 5)
        ys, xs = np.nonzero(own)
        box = (sl[1].start + xs.min(), sl[0].start + ys.min(), sl[1].start + xs.max() + 1, sl[0].start + ys.max() + 1)
        cols = with_text[sl][glyph].reshape(-1, 3) // 16 * 16
        vals, counts = np.unique(cols, axis=0, return_counts=True)
        colour = "#%02X%02X%02X" % tuple(int(v) + 8 for v in vals[counts.argmax()])
        out.append((box, colour, ratio))
    return out


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    replay = os.path.join(os.path.abspath(argv[1]), "pitapita-replay")
    script = os.path.abspath(argv[2]) if len(argv) > 2 else SCRIPT
    marks = captures_in(script)
    bad = []
    for language in [None] + LANGUAGES:
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = os.path.join(tmp, "run")
            os.makedirs(run_dir)
            os.symlink(os.path.join(TOP, "data", "Resource"), os.path.join(run_dir, "Resource"))
            shots = {}
            for no_text in (False, True):
                folder = os.path.join(tmp, "plain" if no_text else "text")
                os.makedirs(folder)
                # a fresh default ranking each time, so both runs draw the same screens
                with open(os.path.join(TOP, "data", "rankingdata.txt"), "rb") as src, \
                        open(os.path.join(run_dir, "rankingdata.txt"), "wb") as dst:
                    dst.write(src.read())
                cwd = os.getcwd()
                os.chdir(run_dir)
                try:
                    run(replay, script, folder, marks, no_text, language)
                finally:
                    os.chdir(cwd)
                shots[no_text] = folder
            print(f"{language or 'ja (as written)'}:")
            print(f"{'screen':<16}{'lines':>6}  worst line: {'contrast':>8} {'needs':>5}  colour   box")
            for name, _ in marks:
                a = np.asarray(Image.open(os.path.join(shots[False], name + ".png")).convert("RGB"))
                b = np.asarray(Image.open(os.path.join(shots[True], name + ".png")).convert("RGB"))
                lines = lines_of(a, b)
                if not lines:
                    print(f"{name:<16}{0:>6}")
                    continue

                def margin(line):
                    box, _, ratio = line
                    need = 3.0 if box[3] - box[1] >= LARGE else 4.5
                    return ratio / need, need

                worst = min(lines, key=lambda line: margin(line)[0])
                box, colour, ratio = worst
                print(f"{name:<16}{len(lines):>6}  {'':<12}{ratio:>8.2f} {margin(worst)[1]:>5.1f}  {colour}  {box}")
                if "fading" in name:
                    continue  # a fade takes every contrast down with it: shown, not judged
                for line in lines:
                    box, colour, ratio = line
                    if margin(line)[0] < 1:
                        bad.append(f"{language or 'ja'} {name}: {colour} text at {box}: {ratio:.2f}:1, needs {margin(line)[1]}:1")
                    if box[0] < EDGE or box[1] < EDGE or box[2] > 1920 - EDGE or box[3] > 1080 - EDGE:
                        bad.append(f"{language or 'ja'} {name}: {colour} text at {box} within {EDGE} px of the screen edge")
    for b in bad:
        print("FAIL", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
