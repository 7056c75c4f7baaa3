#!/usr/bin/python3
"""Draws every picture of the game into data/Resource/Images."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenes    # noqa: E402
import sprites   # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resource", "Images")

JOBS = [
    ("2-4a/block.png", sprites.make_blocks),
    ("2-4a/Star.png", sprites.make_star),
    ("2-4a/bomb_normal.png", lambda p: sprites.make_bomb(p, 200)),
    ("2-4a/アセット 6.png", lambda p: sprites.make_bomb(p, 400)),
    ("Explosion.png", sprites.make_explosion),
    ("cursor.png", sprites.make_cursor),
    ("TestCircle.png", sprites.make_gauge),
    ("Scene/Timer.png", sprites.make_timer),
    ("gamepad.png", scenes.make_gamepad),
    ("Scene/title.png", scenes.make_title),
    ("Scene/game_main.png", scenes.make_game_main),
    ("Scene/en/game_main.png", lambda p: scenes.make_game_main(p, "Drop blocks here!")),
    ("Scene/clear.png", scenes.make_clear),
    ("Scene/en/clear.png", lambda p: scenes.make_clear(p, "How did you do?", "Score")),
    ("Scene/end.png", scenes.make_end),
]


def main(argv):
    only = set(argv[1:])
    for rel, fn in JOBS:
        if only and not any(o in rel for o in only):
            continue
        path = os.path.join(ROOT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        t = time.time()
        im = fn(path)
        print(f"{rel}: {im.size[0]}x{im.size[1]} {os.path.getsize(path) // 1024} KiB "
              f"({time.time() - t:.1f} s)")


if __name__ == "__main__":
    main(sys.argv)
