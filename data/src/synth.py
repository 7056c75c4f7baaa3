"""A small additive synthesiser for the game's music and sound effects.

Songs are written as note strings (see parse_line) over chord symbols; every voice is
rendered with numpy, mixed in stereo with a convolution reverb, and a loop's tail is
folded back over its start so that the loop is seamless.
"""
import math
import re

import wave

import numpy as np
from scipy.signal import butter, fftconvolve, lfilter

SR = 48000
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C4' -> 60, 'F#5' -> 78, 'Bb3' -> 58."""
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise ValueError(f"bad note {name!r}")
    n = NOTE_NAMES[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + n


def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def parse_line(text):
    """'E5:4 G5:2 r:2 | ...' in sixteenth notes -> [(start16, len16, midi or None)]."""
    out, pos = [], 0
    for tok in text.replace("|", " ").split():
        name, length = tok.split(":")
        length = float(length)
        out.append((pos, length, None if name == "r" else midi(name)))
        pos += length
    return out, pos


CHORD_QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11),
    "m7": (0, 3, 7, 10), "sus4": (0, 5, 7), "add9": (0, 4, 7, 14), "dim": (0, 3, 6),
    "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "9": (0, 4, 7, 10, 14), "maj9": (0, 4, 7, 11, 14),
    "7sus4": (0, 5, 7, 10),
}


def chord(symbol):
    """'Am7/G' -> (root pitch class, intervals, bass pitch class)."""
    m = re.fullmatch(r"([A-G][#b]?)([a-z0-9]*)(?:/([A-G][#b]?))?", symbol)
    if not m:
        raise ValueError(f"bad chord {symbol!r}")
    root = midi(m.group(1) + "0") % 12
    q = CHORD_QUALITIES[m.group(2)]
    bass = midi(m.group(3) + "0") % 12 if m.group(3) else root
    return root, q, bass


def parse_chords(text, bar16=16):
    """'C | G/B | Dm7 G7 |' -> [(start16, len16, chord)] (chords share their bar evenly)."""
    out = []
    for i, bar in enumerate(b for b in text.split("|") if b.strip()):
        syms = bar.split()
        n = len(syms)
        for j, s in enumerate(syms):
            out.append((i * bar16 + j * bar16 / n, bar16 / n, chord(s)))
    return out


def voicing(ch, low, high):
    """The chord's notes between low and high (midi), lowest first."""
    root, q, _ = ch
    pcs = {(root + iv) % 12 for iv in q}
    return [m for m in range(low, high + 1) if m % 12 in pcs]


# ---------------------------------------------------------------- envelopes

def adsr(n_gate, a, d, s, r, n_total=None):
    a, d, r = int(a * SR) + 1, int(d * SR) + 1, int(r * SR) + 1
    n_total = n_gate + r if n_total is None else n_total
    env = np.empty(n_total, np.float64)
    t = np.arange(n_total)
    env[:] = s
    env[t < a] = t[t < a] / a
    dm = (t >= a) & (t < a + d)
    env[dm] = 1.0 - (1.0 - s) * (t[dm] - a) / d
    level_at_gate = env[min(n_gate, n_total - 1)] if n_gate < n_total else s
    rel = t >= n_gate
    env[rel] = level_at_gate * np.clip(1.0 - (t[rel] - n_gate) / r, 0, 1) ** 2
    return env


def exp_decay(n, tau):
    return np.exp(-np.arange(n) / (tau * SR))


def phase(f, n, vib_rate=0.0, vib_depth=0.0, vib_delay=0.15, glide=None):
    """Running phase (radians) of a tone at f Hz, optionally with delayed vibrato."""
    t = np.arange(n) / SR
    if vib_depth == 0 and glide is None:
        return 2 * math.pi * f * t
    fr = np.full(n, f, np.float64)
    if glide is not None:  # (start ratio, time constant)
        fr *= 1 + (glide[0] - 1) * np.exp(-t / glide[1])
    if vib_depth:
        ramp = np.clip((t - vib_delay) / 0.2, 0, 1)
        fr *= 1 + vib_depth * ramp * np.sin(2 * math.pi * vib_rate * t)
    return 2 * math.pi * np.cumsum(fr) / SR


def additive(f, n, amps, decays=None, ph=None, ratios=None):
    """Sum of partials k*f (or ratios*f) with amplitudes amps and optional per-partial decay."""
    base = phase(f, n) if ph is None else ph
    out = np.zeros(n)
    for i, a in enumerate(amps):
        ratio = (i + 1) if ratios is None else ratios[i]
        if f * ratio > 16000 or a == 0:
            continue
        p = np.sin(base * ratio + i * 0.7)
        if decays is not None and decays[i]:
            p *= exp_decay(n, decays[i])
        out += a * p
    return out


# ---------------------------------------------------------------- instruments
# Each takes (frequency, gate in seconds, velocity 0..1) and returns a mono array.

def inst_lead(f, gate, vel):
    n_gate = int(gate * SR)
    env = adsr(n_gate, 0.008, 0.12, 0.65, 0.07)
    n = len(env)
    ph = phase(f, n, 5.6, 0.004, 0.18)
    amps = [1.0, 0.18, 0.42, 0.08, 0.22, 0.05, 0.12, 0.03, 0.07, 0.02, 0.04]
    return vel * 0.30 * env * additive(f, n, amps, ph=ph)


def inst_flute(f, gate, vel):
    n_gate = int(gate * SR)
    env = adsr(n_gate, 0.04, 0.2, 0.8, 0.16)
    n = len(env)
    ph = phase(f, n, 5.0, 0.005, 0.25)
    tone = additive(f, n, [1.0, 0.22, 0.09, 0.03], ph=ph)
    breath = np.random.default_rng(int(f)).standard_normal(n) * 0.02
    breath = np.convolve(breath, np.ones(6) / 6, mode="same")
    return vel * 0.32 * env * (tone + breath)


def inst_glock(f, gate, vel):
    n = int(min(2.2, gate + 1.4) * SR)
    ratios = [1.0, 2.76, 5.40, 8.93]
    amps = [1.0, 0.30, 0.12, 0.05]
    decays = [0.7, 0.25, 0.1, 0.05]
    s = additive(f, n, amps, decays, ratios=ratios)
    s *= np.clip(np.arange(n) / (0.002 * SR), 0, 1)
    return vel * 0.22 * s


def inst_musicbox(f, gate, vel):
    n = int(2.5 * SR)
    s = additive(f, n, [1.0, 0.0, 0.0, 0.18, 0.0, 0.0, 0.0, 0.05], [1.3, 0, 0, 0.25, 0, 0, 0, 0.08])
    s *= np.clip(np.arange(n) / (0.001 * SR), 0, 1)
    return vel * 0.26 * s


def inst_epiano(f, gate, vel):
    n_gate = int(gate * SR)
    env = adsr(n_gate, 0.003, 1.2, 0.35, 0.12)
    n = len(env)
    body = additive(f, n, [1.0, 0.28, 0.06], [1.6, 0.5, 0.3])
    tine = np.sin(phase(f * 7.0, n)) * exp_decay(n, 0.03) * 0.12 * vel
    return vel * 0.25 * env * (body + tine)


def inst_piano(f, gate, vel):
    n_gate = int(gate * SR)
    env = adsr(n_gate, 0.002, 0.05, 1.0, 0.1)
    n = len(env)
    amps = [1.0 / k for k in range(1, 13)]
    decays = [1.4 / (1 + 0.35 * k) for k in range(12)]
    ph = phase(f, n)
    s = additive(f, n, amps, decays, ph=ph) + 0.4 * additive(f * 1.002, n, amps[:4], decays[:4])
    return vel * 0.16 * env * s


def inst_bass(f, gate, vel):
    n_gate = int(gate * SR)
    env = adsr(n_gate, 0.005, 0.18, 0.55, 0.05)
    n = len(env)
    ph = phase(f, n, glide=(1.02, 0.01))
    s = additive(f, n, [1.0, 0.45, 0.2, 0.08, 0.04], [0, 0.5, 0.25, 0.15, 0.1], ph=ph)
    return vel * 0.42 * env * s


def inst_pad(f, gate, vel):
    n_gate = int(gate * SR)
    env = adsr(n_gate, 0.35, 0.5, 0.8, 0.7)
    n = len(env)
    s = np.zeros(n)
    for det in (-0.006, 0.0, 0.0065):
        s += additive(f * (1 + det), n, [1.0 / k for k in range(1, 7)])
    return vel * 0.06 * env * s


INSTRUMENTS = {
    "lead": inst_lead, "flute": inst_flute, "glock": inst_glock, "musicbox": inst_musicbox,
    "epiano": inst_epiano, "piano": inst_piano, "bass": inst_bass, "pad": inst_pad,
}


# ---------------------------------------------------------------- drums

def _noise(n, seed):
    return np.random.default_rng(seed).standard_normal(n)


def _highpass(x, amount):
    """One-pole high pass; amount 0..1 (closer to 1 keeps less low end)."""
    return lfilter([1 - amount, -(1 - amount)], [1, -amount], x)


def _lowpass(x, cutoff):
    b, a = butter(2, cutoff / (SR / 2))
    return lfilter(b, a, x)


def _bandpass(x, lo, hi):
    b, a = butter(2, [lo / (SR / 2), hi / (SR / 2)], btype="band")
    return lfilter(b, a, x)


def drum_kick(vel):
    n = int(0.35 * SR)
    t = np.arange(n) / SR
    f = 48 + 110 * np.exp(-t / 0.035)
    ph = 2 * math.pi * np.cumsum(f) / SR
    body = np.sin(ph) * np.exp(-t / 0.16)
    click = _lowpass(_noise(n, 1), 3000) * np.exp(-t / 0.004) * 0.3
    return vel * 0.75 * (body + click)


def drum_clap(vel):
    n = int(0.3 * SR)
    t = np.arange(n) / SR
    noise = _bandpass(_noise(n, 2), 900, 5000)
    env = np.exp(-t / 0.07)
    for d in (0.0, 0.011, 0.022):  # three quick hands
        env += 0.6 * np.exp(-np.clip(t - d, 0, None) / 0.006) * (t >= d)
    tone = np.sin(2 * math.pi * 210 * t) * np.exp(-t / 0.04) * 0.4
    return vel * 0.35 * (noise * env * 0.8 + tone)


def drum_snare(vel):
    n = int(0.25 * SR)
    t = np.arange(n) / SR
    noise = _bandpass(_noise(n, 3), 1500, 8000) * np.exp(-t / 0.06)
    tone = np.sin(2 * math.pi * 190 * t) * np.exp(-t / 0.05)
    return vel * 0.35 * (noise + 0.6 * tone)


def drum_rim(vel):
    n = int(0.08 * SR)
    t = np.arange(n) / SR
    tone = np.sin(2 * math.pi * 1650 * t) * np.exp(-t / 0.012) + np.sin(2 * math.pi * 520 * t) * np.exp(-t / 0.02)
    return vel * 0.22 * tone


def drum_hat(vel, open_=False):
    n = int((0.25 if open_ else 0.06) * SR)
    t = np.arange(n) / SR
    noise = _highpass(_noise(n, 4), 0.9)
    noise = _bandpass(noise, 6000, 15000)
    env = np.exp(-t / (0.08 if open_ else 0.018))
    return vel * 0.28 * noise * env


def drum_shaker(vel):
    n = int(0.09 * SR)
    t = np.arange(n) / SR
    noise = _bandpass(_noise(n, 5), 4000, 12000)
    env = np.minimum(t / 0.015, 1) * np.exp(-t / 0.03)
    return vel * 0.18 * noise * env


def drum_tamb(vel):
    n = int(0.2 * SR)
    t = np.arange(n) / SR
    noise = _bandpass(_noise(n, 6), 5000, 14000)
    jingles = sum(np.sin(2 * math.pi * fq * t) for fq in (5200, 7300, 9100)) * 0.2
    return vel * 0.16 * (noise + jingles) * np.exp(-t / 0.06)


DRUMS = {
    "k": drum_kick, "c": drum_clap, "s": drum_snare, "r": drum_rim,
    "h": drum_hat, "o": lambda v: drum_hat(v, True), "x": drum_shaker, "t": drum_tamb,
}


# ---------------------------------------------------------------- the mixer

def reverb_ir(seconds=1.8, seed=9, damp=4000.0):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    env = np.exp(-t * 6.9 / seconds)
    ir = []
    for ch in range(2):
        x = _noise(n, seed + ch) * env
        x = _lowpass(x, damp)
        x[: int(0.012 * SR)] = 0  # pre-delay
        ir.append(x / np.sqrt(np.sum(x ** 2)))
    return ir


class Mix:
    """A stereo bus of a fixed loop length; anything rendered past the end wraps to the start."""

    def __init__(self, bpm, bars, beats_per_bar=4, tail=4.0):
        self.bpm = bpm
        self.sp16 = SR * 60.0 / bpm / 4  # samples per sixteenth
        self.n = int(round(self.sp16 * 4 * beats_per_bar * bars))
        self.tail = int(tail * SR)
        self.dry = np.zeros((2, self.n + self.tail))
        self.wet = np.zeros((2, self.n + self.tail))

    def pos(self, s16):
        return int(round(s16 * self.sp16))

    def add(self, sig, at, pan=0.0, gain=1.0, send=0.2):
        """Adds mono sig at sample 'at' with constant-power pan (-1 left .. 1 right)."""
        a = (pan + 1) * math.pi / 4
        lr = (math.cos(a) * math.sqrt(2), math.sin(a) * math.sqrt(2))
        end = min(at + len(sig), self.n + self.tail)
        sig = sig[: end - at] * gain
        for ch in range(2):
            self.dry[ch, at:end] += sig * lr[ch] * (1 - send * 0.5)
            self.wet[ch, at:end] += sig * lr[ch] * send

    def notes(self, events, inst, offset16=0, transpose=0, vel=0.8, pan=0.0, gain=1.0, send=0.2,
              legato=0.92, humanize=0.0, seed=0):
        fn = INSTRUMENTS[inst] if isinstance(inst, str) else inst
        rng = np.random.default_rng(seed)
        for start, length, m in events:
            if m is None:
                continue
            gate = length * self.sp16 / SR * legato
            v = vel * (1 + humanize * rng.uniform(-1, 1))
            sig = fn(hz(m + transpose), gate, v)
            fade = min(len(sig), int(0.03 * SR))  # no note may stop with a click
            sig[-fade:] *= np.linspace(1, 0, fade) ** 2
            # a few milliseconds of looseness keeps the parts from sounding machine-stamped
            late = int(abs(rng.normal(0, humanize * 0.05)) * SR) if humanize else 0
            self.add(sig, self.pos(start + offset16) + late, pan, gain, send)

    def drums(self, pattern, offset16=0, bars=1, pan=None, gain=1.0, send=0.08, step=1.0):
        """pattern: dict letter -> string of one character per step: 'X' accent, 'x' normal,
        '-' ghost, '.' rest."""
        pans = {"k": 0.0, "c": 0.05, "s": 0.0, "r": 0.25, "h": 0.3, "o": 0.3, "x": -0.35, "t": -0.3}
        if pan:
            pans.update(pan)
        for letter, steps in pattern.items():
            steps = steps.replace(" ", "")
            for b in range(bars):
                for i, ch in enumerate(steps):
                    if ch == ".":
                        continue
                    v = {"X": 1.0, "x": 0.75, "-": 0.4}[ch]
                    at = offset16 + b * len(steps) * step + i * step
                    self.add(DRUMS[letter](v), self.pos(at), pans[letter], gain, send)

    def render(self, reverb_seconds=1.8, target_rms_db=-17.0, peak=0.84):
        ir = reverb_ir(reverb_seconds)
        wet = np.stack([fftconvolve(self.wet[ch], ir[ch])[: self.n + self.tail] for ch in range(2)])
        total = self.dry + wet
        # seamless loop: what rings past the end sounds again over the start
        loop = total[:, : self.n].copy()
        t = total[:, self.n:]
        k = 0
        while k < t.shape[1]:
            m = min(self.n, t.shape[1] - k)
            loop[:, :m] += t[:, k:k + m]
            k += m
        loop -= loop.mean(axis=1, keepdims=True)
        rms = np.sqrt(np.mean(loop ** 2))
        loop *= 10 ** (target_rms_db / 20) / max(rms, 1e-9)
        return soft_limit(loop, peak)


def soft_limit(x, peak):
    """Leaves everything below 70 % of peak alone and bends the rest smoothly under peak."""
    knee = 0.7 * peak
    ax = np.abs(x)
    over = ax > knee
    y = x.copy()
    room = peak - knee
    y[over] = np.sign(x[over]) * (knee + room * np.tanh((ax[over] - knee) / room))
    return y


def write_wav(path, stereo):
    data = np.clip(stereo.T, -1, 1)
    pcm = (data * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
