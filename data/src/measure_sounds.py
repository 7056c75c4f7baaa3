#!/usr/bin/python3
"""Prints the loudness (ITU-R BS.1770) and true peak of every sound the game plays, decoded
from the committed MP3s and taken at the gain the game plays each at; fails when music leaves
-16..-20 LUFS or any sound's true peak passes -1 dBTP."""
import glob
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects   # noqa: E402
import loudness  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resource", "Sounds")


def main():
    bad = []
    print(f"{'sound':<22}{'volume':>7}{'length s':>10}{'integrated LUFS':>17}{'loudest 400 ms':>16}"
          f"{'true peak dBTP':>16}")
    for path in sorted(glob.glob(os.path.join(ROOT, "*", "*.mp3"))):
        rel = os.path.relpath(path, ROOT)
        name = os.path.basename(path)[:-4]
        volume = effects.PLAY_VOLUME.get(name, 255)
        x, rate = loudness.decode_mp3(path)
        integrated, loudest, peak = loudness.measure(x, rate, effects.play_gain(name))
        shown = f"{integrated:.1f}" if math.isfinite(integrated) else "(too short)"
        print(f"{rel:<22}{volume:>7}{x.shape[1] / rate:>10.2f}{shown:>17}{loudest:>16.1f}{peak:>16.1f}")
        if peak > -1.0:
            bad.append(f"{rel}: true peak {peak:.2f} dBTP at volume {volume}")
        if rel.startswith("BGM") and not -20.0 <= integrated <= -16.0:
            bad.append(f"{rel}: {integrated:.1f} LUFS, outside -20..-16")
    for b in bad:
        print("FAIL", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
