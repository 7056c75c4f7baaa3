#!/usr/bin/python3
"""Measures how far apart the five block colours of block.png are (ΔE, CIELAB 1976) in normal
vision and as protan, deutan and tritan dichromats see them (the Machado 2009 model at full
severity, by colorspacious), prints the closest pair per vision type and fails below 15."""
import itertools
import os
import sys

import colorspacious
import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK_PNG = os.path.join(HERE, "..", "Resource", "Images", "2-4a", "block.png")
NAMES = {1: "pink", 2: "blue", 3: "yellow", 4: "green", 5: "purple"}
VISIONS = [("normal", None), ("protanopia", "protanomaly"), ("deuteranopia", "deuteranomaly"),
           ("tritanopia", "tritanomaly")]
MIN_DELTA_E = 15.0


def simulate(rgb, cvd):
    """rgb: floats 0..1 in any shape (..., 3), as a dichromat of kind cvd sees them."""
    if cvd is None:
        return rgb
    space = {"name": "sRGB1+CVD", "cvd_type": cvd, "severity": 100}
    return np.clip(colorspacious.cspace_convert(rgb, space, "sRGB1"), 0, 1)


def simulate_image(im, cvd):
    a = np.asarray(im.convert("RGBA"), np.float64) / 255.0
    a[..., :3] = simulate(a[..., :3], cvd)
    return Image.fromarray((a * 255 + 0.5).astype(np.uint8), "RGBA")


def tile_colours(path=BLOCK_PNG):
    """Each tile's colour as the eye takes it in: the median of its opaque body (the rounded
    face of the tile, without the rim, gloss, face and mark, which all tiles share in kind)."""
    a = np.asarray(Image.open(path).convert("RGBA"), np.float64) / 255.0
    out = {}
    for k in NAMES:
        t = a[8:80, 90 * k + 8:90 * k + 82]
        px = t[t[..., 3] > 0.99][:, :3]
        out[k] = np.median(px, axis=0)
    return out


def closest_pairs(colours):
    """[(vision, ΔE, name a, name b)] for the closest pair in each vision."""
    keys = sorted(colours)
    rgb = np.array([colours[k] for k in keys])
    result = []
    for vision, cvd in VISIONS:
        lab = colorspacious.cspace_convert(simulate(rgb, cvd), "sRGB1", "CIELab")
        d, i, j = min((np.linalg.norm(lab[i] - lab[j]), i, j) for i, j in itertools.combinations(range(len(keys)), 2))
        result.append((vision, d, NAMES[keys[i]], NAMES[keys[j]]))
    return result


def main():
    bad = 0
    for vision, d, a, b in closest_pairs(tile_colours()):
        ok = d >= MIN_DELTA_E
        bad += not ok
        print(f"{vision:<13} closest pair {a}/{b}: ΔE {d:5.1f}{'' if ok else '  FAIL (< 15)'}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
