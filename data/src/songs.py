"""The game's four music loops, written out note by note.

Melodies are in sixteenth-note units (E5:4 is a quarter note); chords are one or two per
bar. Accompaniment parts are derived from the chords by the helpers below.
"""
from synth import Mix, parse_line, parse_chords, voicing


def bass_line(chords, style, low=36):
    out = []
    for start, length, ch in chords:
        root = low + (ch[2] - low) % 12           # bass note, lowest in its octave above low
        fifth_pc = (ch[0] + ch[1][2]) % 12        # the chord's own fifth, even over a slash bass
        fifth = root + (fifth_pc - root) % 12
        if style == "octaves":                     # bouncing eighths, root and octave
            for i in range(int(length // 2)):
                out.append((start + 2 * i, 2, root + (12 if i % 2 else 0)))
        elif style == "pop":                       # root, root, fifth, root-ish in dotted time
            pat = [(0, 3, 0), (3, 3, 0), (6, 2, 7), (8, 4, 0), (12, 2, 7), (14, 2, 12)]
            for off, ln, iv in pat:
                if off < length:
                    out.append((start + off, min(ln, length - off), root + (fifth - root if iv == 7 else iv)))
        elif style == "walk":                      # root and fifth on beats 1 and 3
            out.append((start, min(8, length), root))
            if length > 8:
                out.append((start + 8, length - 8, fifth))
            elif length == 8:
                out[-1] = (start, 6, root)
                out.append((start + 6, 2, fifth))
        elif style == "long":
            out.append((start, length, root))
    return out


def comp(chords, style, low=60, high=74):
    out = []
    for start, length, ch in chords:
        v = voicing(ch, low, high)[:4]
        if style == "offbeat":                     # short stabs on every "and"
            for i in range(int(length // 4)):
                for m in v:
                    out.append((start + 4 * i + 2, 1.4, m))
        elif style == "charleston":                # on 1 and the "and" of 2
            for off in (0, 6, 8, 14):
                if off < length:
                    for m in v:
                        out.append((start + off, 1.6, m))
        elif style == "arp":                       # rising and falling eighths
            seq = v + v[-2:0:-1]
            for i in range(int(length // 2)):
                out.append((start + 2 * i, 3, seq[i % len(seq)]))
        elif style == "arp16":                     # quick sparkle, up through the chord
            seq = v[:3] + [v[0] + 12]
            for i in range(int(length)):
                out.append((start + i, 1, seq[i % len(seq)] + 12))
        elif style == "block":
            for m in v:
                out.append((start, length, m))
    return out


def melody(bars):
    ev, total = parse_line(" | ".join(bars))
    return ev, total


def check(name, bars):
    for i, b in enumerate(bars):
        _, n = parse_line(b)
        if n != 16:
            raise ValueError(f"{name}: bar {i + 1} has {n} sixteenths")


# ------------------------------------------------------------------- Title: 126 BPM, C major

TITLE_A = [
    "E5:4 G5:2 E5:2 C5:4 D5:2 E5:2", "D5:4 B4:2 G4:2 D5:6 r:2",
    "C5:4 A4:2 C5:2 E5:4 D5:2 C5:2", "B4:8 G4:4 r:4",
    "A4:2 C5:2 F5:4 E5:2 D5:2 C5:4", "G5:4 E5:2 C5:2 E5:4 G5:4",
    "F5:4 E5:2 D5:2 C5:4 A4:4", "B4:4 C5:2 D5:2 G4:4 r:4",
]
TITLE_A2 = [
    "E5:4 G5:2 E5:2 C6:4 B5:2 A5:2", "G5:4 D5:2 B4:2 D5:6 r:2",
    "C5:4 A4:2 C5:2 E5:4 A5:2 G5:2", "G5:8 E5:4 r:4",
    "A5:4 G5:2 F5:2 C5:4 A4:2 C5:2", "E5:4 G5:2 C6:2 G5:8",
    "F5:4 E5:2 D5:2 B4:4 D5:4", "C5:12 r:4",
]
TITLE_B = [
    "A5:6 G5:2 F5:4 C5:4", "D5:6 E5:2 G5:8",
    "G5:4 E5:2 B4:2 E5:4 G5:4", "A5:8 C6:4 A5:4",
    "F5:4 A5:2 F5:2 D5:4 F5:4", "G5:6 F5:2 E5:4 D5:4",
    "E5:4 G5:4 C#5:4 E5:4", "D5:4 F5:4 B4:4 G4:4",
]
TITLE_CH_A = "C | G/B | Am | Em/G | F | C/E | Dm7 | G7 |"
TITLE_CH_A2 = "C | G/B | Am | Em/G | F | C/E | Dm7 G7 | C |"
TITLE_CH_B = "F | G | Em | Am | Dm7 | G | Em7 A7 | Dm7 G7 |"


def title():
    for n, b in (("A", TITLE_A), ("A2", TITLE_A2), ("B", TITLE_B)):
        check("title " + n, b)
    m = Mix(126, 32)
    sections = [(0, TITLE_A, TITLE_CH_A), (128, TITLE_A2, TITLE_CH_A2),
                (256, TITLE_B, TITLE_CH_B), (384, TITLE_A2, TITLE_CH_A2)]
    for off, bars, chs in sections:
        mel, _ = melody(bars)
        ch = parse_chords(chs)
        m.notes(mel, "lead", off, vel=0.8, pan=0.0, send=0.22, humanize=0.06, seed=off)
        if off >= 128:
            m.notes(mel, "glock", off, transpose=12, vel=0.55, pan=0.35, send=0.3)
        m.notes(bass_line(ch, "pop"), "bass", off, vel=0.85, send=0.05)
        m.notes(comp(ch, "offbeat", 60, 72), "piano", off, vel=0.38, pan=-0.3, send=0.15,
                humanize=0.1, seed=off + 1)
        if off == 256:
            m.notes(comp(ch, "block", 55, 70), "pad", off, vel=0.9, pan=0.0, send=0.4)
            m.notes(comp(ch, "arp", 72, 86), "glock", off, vel=0.22, pan=-0.4, send=0.35)
        drums = {"k": "X...x...X...x...", "c": "....X.......X...", "h": "x.-.x.-.x.-.x.-."}
        if off == 0:
            drums = {"k": "X.......X.......", "h": "x.-.x.-.x.-.x.-.", "c": "............X..."}
        m.drums(drums, off, bars=8)
        # a little fill into each next section
        m.drums({"s": "..........x.x-xX"}, off + 112, gain=0.7)
    return m


# ------------------------------------------------------------------ GameMain: 150 BPM, G major

GAME_A = [
    "B4:2 D5:2 G5:2 D5:2 B4:2 D5:2 G5:4", "E5:2 G5:2 B5:4 A5:2 G5:2 E5:4",
    "C5:2 E5:2 G5:2 E5:2 A5:4 G5:4", "F#5:2 E5:2 D5:2 E5:2 F#5:4 A5:4",
    "B5:2 A5:2 G5:2 D5:2 B4:2 D5:2 G5:4", "G5:2 F#5:2 E5:2 B4:2 E5:4 G5:4",
    "A5:2 G5:2 E5:2 C5:2 D5:2 F#5:2 A5:2 C6:2", "B5:6 G5:2 G5:4 r:4",
]
GAME_B = [
    "E5:4 G5:4 E5:2 D5:2 C5:4", "D5:4 F#5:4 A5:8",
    "F#5:4 D5:4 B4:4 D5:4", "E5:6 F#5:2 G5:8",
    "A5:4 C6:4 B5:2 A5:2 G5:4", "F#5:4 A5:4 D6:8",
    "E6:2 D6:2 C6:2 B5:2 A5:2 G5:2 E5:2 G5:2", "F#5:4 A5:2 D5:2 F#5:2 A5:2 C6:4",
]
GAME_CH_A = "G | Em | C | D | G | Em | Am7 D7 | G |"
GAME_CH_B = "C | D | Bm | Em | Am | D | C | D7 |"
GAME_COUNTER = [  # a second voice for the repeat, answering the tune
    "r:8 D6:2 B5:2 G5:4", "r:8 E6:2 B5:2 G5:4", "r:8 E6:2 C6:2 G5:4", "r:8 F#5:2 A5:2 D6:4",
    "r:8 D6:2 B5:2 G5:4", "r:8 B5:2 G5:2 E5:4", "r:8 F#5:2 A5:2 C6:4", "D6:4 B5:4 G5:8",
]


def game_main():
    for n, b in (("A", GAME_A), ("B", GAME_B), ("counter", GAME_COUNTER)):
        check("game " + n, b)
    m = Mix(150, 24)
    sections = [(0, GAME_A, GAME_CH_A, False), (128, GAME_A, GAME_CH_A, True), (256, GAME_B, GAME_CH_B, True)]
    for off, bars, chs, full in sections:
        mel, _ = melody(bars)
        ch = parse_chords(chs)
        m.notes(mel, "lead", off, vel=0.85, send=0.15, legato=0.8, humanize=0.05, seed=off)
        if full and bars is GAME_A:
            cm, _ = melody(GAME_COUNTER)
            m.notes(cm, "glock", off, vel=0.45, pan=0.4, send=0.3)
        if bars is GAME_B:
            m.notes(mel, "glock", off, transpose=12, vel=0.35, pan=0.4, send=0.3)
        if full:
            m.notes(comp(ch, "arp16", 67, 79), "glock", off, vel=0.12, pan=-0.45, send=0.35)
        m.notes(bass_line(ch, "octaves"), "bass", off, vel=0.8, legato=0.7, send=0.03)
        m.notes(comp(ch, "offbeat", 62, 74), "piano", off, vel=0.36, pan=-0.35, send=0.12,
                humanize=0.1, seed=off + 5)
        drums = {"k": "X...X...X...X...", "c": "....X.......X...", "h": "x-x-x-x-x-x-x-x-",
                 "o": "..............x."}
        m.drums(drums, off, bars=7)
        fill = {"k": "X...X...X.X.X...", "s": "....x.x-xxX-XxXX", "h": "x-x-x-x-........"}
        m.drums(fill, off + 112)
    return m


# --------------------------------------------------------------------- Result: 105 BPM, F major

RESULT_A = [
    "A4:2 C5:2 E5:4 F5:2 E5:2 C5:4", "D5:4 E5:4 E5:2 C#5:2 A4:4",
    "F5:4 A5:4 G5:2 F5:2 E5:2 D5:2", "Eb5:6 D5:2 C5:4 A4:4",
    "D5:4 F5:2 A5:2 A5:4 G5:4", "G5:6 E5:2 C5:8",
    "C5:4 E5:4 F5:4 A5:4", "G5:4 F5:2 E5:2 D5:4 E5:4",
]
RESULT_A2_END = ["G5:6 A5:2 Bb5:4 G5:4", "A5:4 G5:2 F5:2 E5:4 G5:4", "F5:12 r:4"]
RESULT_CH_A = "Fmaj7 | Em7 A7 | Dm7 | Cm7 F7 | Bbmaj7 | C | Am7 Dm7 | Gm7 C7 |"
RESULT_CH_A2 = "Fmaj7 | Em7 A7 | Dm7 | Cm7 F7 | Bbmaj7 | C7 | Gm7 C7 | F |"


def result():
    a2 = RESULT_A[:5] + RESULT_A2_END
    for n, b in (("A", RESULT_A), ("A2", a2)):
        check("result " + n, b)
    m = Mix(105, 16)
    for off, bars, chs in ((0, RESULT_A, RESULT_CH_A), (128, a2, RESULT_CH_A2)):
        mel, _ = melody(bars)
        ch = parse_chords(chs)
        m.notes(mel, "flute", off, vel=0.85, pan=0.05, send=0.3, humanize=0.05, seed=off)
        if off:
            m.notes(mel, "glock", off, transpose=12, vel=0.3, pan=0.4, send=0.35)
            m.notes(comp(ch, "block", 53, 67), "pad", off, vel=0.6, send=0.45)
        m.notes(bass_line(ch, "walk"), "bass", off, vel=0.8, legato=0.85, send=0.05)
        m.notes(comp(ch, "charleston", 57, 70), "epiano", off, vel=0.5, pan=-0.3, send=0.25,
                humanize=0.1, seed=off + 2)
        m.drums({"k": "X.........X.....", "r": "....x.......x...", "x": "x-x-x-x-x-x-x-x-"}, off, bars=8)
    return m


# ----------------------------------------------------------------------- End: 84 BPM, C major

END_BARS = [
    "E5:6 D5:2 C5:4 G5:4", "D5:8 B4:4 D5:4",
    "C5:6 B4:2 A4:4 E5:4", "A5:8 G5:4 F5:4",
    "E5:6 G5:2 C6:4 B5:4", "A5:6 G5:2 F5:4 A5:4",
    "G5:4 F5:4 E5:4 D5:4", "C5:8 B4:8",
    "A4:4 C5:4 F5:8", "G5:4 F5:2 E5:2 D5:8",
    "E5:4 G5:4 C6:4 B5:4", "A5:4 F5:4 D5:4 B4:4",
]
END_CH = "Cmaj7 | G/B | Am7 | Fmaj7 | C/E | F | Dm7 | Gsus4 G | F | G | Em7 Am7 | Dm7 G7 |"


def end():
    check("end", END_BARS)
    m = Mix(84, 12)
    mel, _ = melody(END_BARS)
    ch = parse_chords(END_CH)
    m.notes(mel, "musicbox", 0, transpose=12, vel=0.85, pan=0.15, send=0.4)
    m.notes(mel, "flute", 0, vel=0.55, pan=-0.05, send=0.35)
    m.notes(comp(ch, "arp", 55, 76), "epiano", 0, vel=0.5, pan=-0.3, send=0.35, legato=1.5)
    m.notes(comp(ch, "block", 52, 67), "pad", 0, vel=0.7, send=0.5)
    m.notes(bass_line(ch, "long"), "bass", 0, vel=0.6, send=0.1)
    m.drums({"x": "..x...x...x...x."}, 0, bars=12, gain=0.6)
    return m


SONGS = {"Title": title, "GameMain": game_main, "Result": result, "End": end}
