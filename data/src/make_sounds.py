#!/usr/bin/python3
"""Renders the music loops and sound effects into data/Resource/Sounds as MP3."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects   # noqa: E402
import loudness  # noqa: E402
import songs     # noqa: E402
from synth import write_wav, SR  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resource", "Sounds")
KEEP_WAV = os.environ.get("KEEP_WAV")  # a folder to keep the rendered WAV files in


def encode(stereo, path, bitrate):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, stereo)
        if KEEP_WAV:
            os.makedirs(KEEP_WAV, exist_ok=True)
            write_wav(os.path.join(KEEP_WAV, os.path.basename(path)[:-4] + ".wav"), stereo)
        # CBR with the LAME tag (encoder delay and padding) so decoders can play it gaplessly
        subprocess.run(["lame", "--quiet", "-b", str(bitrate), "-q", "2", "--noreplaygain",
                        wav, path], check=True)


def master(stereo, path, bitrate, target_lufs, gain=1.0, loudest=False):
    """Scales the sound to target_lufs (integrated, or the loudest 400 ms for a short effect)
    at its play gain, but never so far that its true peak passes effects.PEAK_DBTP, encodes it,
    and turns it down again while the decoded file's true peak passes -1 dBTP."""
    integrated, momentary, peak = loudness.measure(stereo, SR, gain)
    level = momentary if loudest else integrated
    db = min(target_lufs - level, effects.PEAK_DBTP - peak)
    for _ in range(8):
        encode(stereo * 10 ** (db / 20), path, bitrate)
        decoded, rate = loudness.decode_mp3(path)
        integrated, momentary, peak = loudness.measure(decoded, rate, gain)
        if peak <= -1.0:
            return integrated, momentary, peak
        db -= peak + 1.0 + 0.2
    raise SystemExit(f"{path}: true peak still {peak:.2f} dBTP")


def main(argv):
    only = set(argv[1:])
    for name, fn in songs.SONGS.items():
        if only and name not in only:
            continue
        t = time.time()
        stereo = fn().render()
        path = os.path.join(ROOT, "BGM", name + ".mp3")
        lufs, _, peak = master(stereo, path, 160, effects.MUSIC_LUFS)
        print(f"BGM/{name}.mp3: {stereo.shape[1] / SR:.2f} s, {lufs:.1f} LUFS, {peak:.1f} dBTP, "
              f"{os.path.getsize(path) // 1024} KiB ({time.time() - t:.1f} s)")
    for name, fn in effects.EFFECTS.items():
        if only and name not in only:
            continue
        stereo = fn()
        path = os.path.join(ROOT, "SE", name + ".mp3")
        _, lufs, peak = master(stereo, path, 128, effects.TARGET_LUFS[name], effects.play_gain(name),
                               loudest=True)
        print(f"SE/{name}.mp3: {stereo.shape[1] / SR:.3f} s, loudest {lufs:.1f} LUFS, {peak:.1f} dBTP "
              f"at its play gain, {os.path.getsize(path) // 1024} KiB")


if __name__ == "__main__":
    main(sys.argv)
