#!/usr/bin/python3
"""Draws the desktop icon, four jelly blocks of the game in a square, at every size
the install puts into the hicolor icon theme (data/linux/icons/, or the folder given)."""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gfx import Canvas  # noqa: E402
from palette import BLOCKS  # noqa: E402
import sprites  # noqa: E402

APP_ID = "io.pitapitabox.PitaPitaBox"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linux", "icons", "hicolor")


def draw(ss=12):
    """The icon drawn once, large: 180x180 units at ss samples each."""
    c = Canvas(180, 180, ss=ss)
    for k, (col, row) in zip((1, 2, 3, 4), ((0, 0), (1, 0), (0, 1), (1, 1))):
        light, base, deep = BLOCKS[k]
        # block_tile draws in the top 90-unit row; the others are shifted down afterwards
        tile = Canvas(180, 90, ss=ss)
        sprites.block_tile(tile, 90 * col, light, base, deep, kind=k)
        y = 90 * row * ss
        c.px[y:y + 90 * ss] = tile.px + c.px[y:y + 90 * ss] * (1 - tile.px[..., 3:4])
    p = c.px
    a = p[..., 3:4]
    rgb = np.where(a > 1e-6, p[..., :3] / np.maximum(a, 1e-6), 0)
    return Image.fromarray(np.clip(np.concatenate([rgb, a], axis=2) * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")


def main(argv):
    root = os.path.join(argv[1], "hicolor") if len(argv) > 1 else ROOT
    big = draw()
    for n in SIZES:
        folder = os.path.join(root, f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        im = big.resize((n, n), Image.LANCZOS)
        arr = np.array(im)
        arr[arr[..., 3] == 0, :3] = 0
        path = os.path.join(folder, APP_ID + ".png")
        Image.fromarray(arr, "RGBA").save(path, optimize=True)
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main(sys.argv)
