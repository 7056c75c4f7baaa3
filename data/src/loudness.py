"""Loudness (ITU-R BS.1770, LUFS) and true peak (dBTP) of rendered or encoded sound, measured
by libebur128 (Debian's libebur128-1) through ctypes."""
import ctypes
import ctypes.util
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

_MODE_I = (1 << 2) | 1
_MODE_TRUE_PEAK = (1 << 5) | (1 << 4) | 1
_lib = None


def _ebur128():
    global _lib
    if _lib is None:
        name = ctypes.util.find_library("ebur128") or "libebur128.so.1"
        try:
            lib = ctypes.CDLL(name)
        except OSError as e:
            raise SystemExit(f"libebur128 is missing ({e}); data/src/install-tools.sh installs it")
        lib.ebur128_init.restype = ctypes.c_void_p
        lib.ebur128_init.argtypes = [ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.ebur128_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        lib.ebur128_add_frames_double.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double),
                                                  ctypes.c_size_t]
        for f in (lib.ebur128_loudness_global, lib.ebur128_loudness_momentary):
            f.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
        lib.ebur128_true_peak.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_double)]
        _lib = lib
    return _lib


def _db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def measure(stereo, rate, gain=1.0):
    """(integrated LUFS, loudest momentary LUFS, true peak dBTP) of a (2, n) float array played
    at the given linear gain. A sound shorter than the 400 ms gating block has no integrated
    loudness (-inf); its loudest momentary loudness still compares it with the music."""
    lib = _ebur128()
    st = ctypes.c_void_p(lib.ebur128_init(2, rate, _MODE_I | _MODE_TRUE_PEAK))
    if not st:
        raise RuntimeError("ebur128_init failed")
    try:
        frames = np.ascontiguousarray((stereo * gain).T, dtype=np.float64)
        step = rate // 10
        loudest = -math.inf
        out = ctypes.c_double()
        for k in range(0, len(frames), step):
            part = frames[k:k + step]
            lib.ebur128_add_frames_double(st, part.ctypes.data_as(ctypes.POINTER(ctypes.c_double)), len(part))
            if lib.ebur128_loudness_momentary(st, ctypes.byref(out)) == 0:
                loudest = max(loudest, out.value)
        integrated = -math.inf
        if lib.ebur128_loudness_global(st, ctypes.byref(out)) == 0:
            integrated = out.value
        peak = 0.0
        for ch in range(2):
            lib.ebur128_true_peak(st, ch, ctypes.byref(out))
            peak = max(peak, out.value)
        return integrated, loudest, _db(peak)
    finally:
        lib.ebur128_destroy(ctypes.byref(st))


def read_wav(path):
    with wave.open(path) as w:
        rate, ch, n = w.getframerate(), w.getnchannels(), w.getnframes()
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: only 16-bit WAV is read")
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    data = data.reshape(-1, ch).T
    if ch == 1:
        data = np.vstack([data, data])
    return data, rate


def decode_mp3(path):
    """The MP3 as the player hears it: (2, n) floats and the sample rate."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "out.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True)
        return read_wav(wav)
