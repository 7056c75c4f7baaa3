"""The three sound effects: menu cursor, confirm, and the bomb."""
import math

import numpy as np

from synth import SR, exp_decay, phase, _lowpass, _bandpass, _noise, reverb_ir, soft_limit
from scipy.signal import fftconvolve


def _stereo(mono, width=0.0, seed=0):
    if width == 0:
        return np.stack([mono, mono])
    d = int(0.0007 * SR)
    right = np.concatenate([np.zeros(d), mono[:-d]])
    return np.stack([mono, (1 - width) * mono + width * right])


def _fade_tail(x, seconds):
    n = int(seconds * SR)
    x[..., -n:] *= np.linspace(1, 0, n) ** 2
    return x


def _space(mono, send, seconds=0.6):
    ir = reverb_ir(seconds, seed=21, damp=6000)
    out = np.stack([mono + send * fftconvolve(mono, ir[ch])[: len(mono)] for ch in range(2)])
    return out


def cursor_move():
    """A soft, short 'pip' with a tiny upward bend."""
    n = int(0.11 * SR)
    t = np.arange(n) / SR
    ph = phase(1568.0, n, glide=(0.85, 0.01))
    tone = np.sin(ph) + 0.25 * np.sin(2 * ph) * exp_decay(n, 0.02)
    env = np.minimum(t / 0.002, 1) * exp_decay(n, 0.035)
    x = _space(0.5 * tone * env, 0.12, 0.3)
    return soft_limit(_fade_tail(x, 0.02), 0.8)


def enter():
    """Two bright bell notes going up, with a sparkle. The title screen waits for it to end
    before it moves on, so it is kept to 0.42 s."""
    n = int(0.42 * SR)
    t = np.arange(n) / SR
    out = np.zeros(n)
    for start, f, v in ((0.0, 1046.5, 0.8), (0.075, 1568.0, 1.0)):
        k = int(start * SR)
        m = n - k
        ph = phase(f, m)
        tone = (np.sin(ph) + 0.35 * np.sin(2 * ph) * exp_decay(m, 0.05)
                + 0.15 * np.sin(ph * 2.76) * exp_decay(m, 0.04))
        env = np.minimum(np.arange(m) / (0.002 * SR), 1) * exp_decay(m, 0.13)
        out[k:] += v * tone * env
    sparkle = _bandpass(_noise(n, 31), 7000, 14000) * exp_decay(n, 0.05) * np.minimum(t / 0.02, 1) * 0.08
    x = _space(0.45 * (out + sparkle), 0.18, 0.4)
    return soft_limit(_fade_tail(x, 0.08), 0.85)


def bomb():
    """A round, cartoon 'pof!' with a soft crackle, with most of its weight between 100 Hz and
    2 kHz so that small speakers carry it too. Its level is set by make_sounds.py for the
    volume the game plays it at."""
    n = int(1.1 * SR)
    t = np.arange(n) / SR
    f = 65 + 260 * np.exp(-t / 0.06)
    ph = 2 * math.pi * np.cumsum(f) / SR
    thump = (np.sin(ph) + 0.35 * np.sin(2 * ph)) * exp_decay(n, 0.2) * np.minimum(t / 0.003, 1)
    attack = np.minimum(t / 0.003, 1)
    burst = _lowpass(_noise(n, 41), 2600) * attack * exp_decay(n, 0.12)
    body = _bandpass(_noise(n, 44), 180, 900) * attack * exp_decay(n, 0.28)
    crackle = _bandpass(_noise(n, 42), 2500, 9000)
    rng = np.random.default_rng(43)
    grains = np.zeros(n)
    for _ in range(45):
        k = int(rng.uniform(0.03, 0.65) * SR)
        ln = int(0.006 * SR)
        grains[k:k + ln] += rng.uniform(0.3, 1.0) * np.hanning(ln)
    crackle *= grains * exp_decay(n, 0.4)
    # a playful falling whistle on top, so it stays cute rather than violent
    pf = 1400 * np.exp(-t / 0.09) + 300
    toy = np.sin(2 * math.pi * np.cumsum(pf) / SR) * exp_decay(n, 0.08) * np.minimum(t / 0.005, 1)
    mono = 0.8 * thump + 0.7 * burst + 0.9 * body + 0.35 * crackle + 0.16 * toy
    x = _space(mono, 0.3, 0.9)
    x *= 0.5 / np.abs(x).max()
    return _fade_tail(x, 0.2)


EFFECTS = {"enter": enter, "Cursor_Move": cursor_move, "Bomb2": bomb}

# The volume the game plays each effect at (255 when it sets none): play/game_main_scene.cpp
# turns the bomb up. Every effect is mastered for the gain it is really played with.
PLAY_VOLUME = {"Bomb2": 400}

# Each effect's loudest 400 ms, in LUFS, against music at MUSIC_LUFS: the menu sounds a little
# over the music, the bomb, the game's big moment, clearly over it.
TARGET_LUFS = {"enter": -15.0, "Cursor_Move": -15.0, "Bomb2": -12.0}
MUSIC_LUFS = -18.0
# The highest true peak a sound may reach after its play gain; the encoder's own overshoot
# is checked on the decoded file against -1 dBTP.
PEAK_DBTP = -1.5


def play_gain(name):
    """The mixer's gain at the effect's play volume: (volume / 255) squared."""
    return (PLAY_VOLUME.get(name, 255) / 255.0) ** 2
