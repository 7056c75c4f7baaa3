"""Full-screen backgrounds (1920x1080) and the help page's gamepad."""
import math
import random

import numpy as np
from PIL import Image, ImageChops, ImageDraw

from gfx import Canvas, star_points, mix
from palette import BLOCKS, WHITE, CREAM
from sprites import block_tile, face, rounded_star

W, H = 1920, 1080
BOLD_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def sparkle(c, x, y, r, colour=WHITE, opacity=0.8):
    pts = []
    for i in range(8):
        rr = r if i % 2 == 0 else r * 0.28
        a = math.radians(i * 45 - 90)
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    c.paint(c.polygon(pts), colour, opacity)


def mini_block(c, cx, cy, size, colour, angle=0.0, opacity=1.0):
    """A block drawn on its own small canvas, scaled and rotated, pasted at (cx, cy)."""
    light, base, deep = BLOCKS[colour]
    t = Canvas(90, 90, ss=4)
    block_tile(t, 0, light, base, deep, kind=colour)
    im = t.image().resize((int(size * c.ss), int(size * c.ss)), Image.LANCZOS)
    im = im.convert("RGBa").rotate(angle, resample=Image.BICUBIC, expand=True).convert("RGBA")
    arr = np.asarray(im, np.float32) / 255.0
    h, w = arr.shape[:2]
    x0, y0 = int(cx * c.ss - w / 2), int(cy * c.ss - h / 2)
    xs0, ys0 = max(0, x0), max(0, y0)
    xs1, ys1 = min(c.W, x0 + w), min(c.H, y0 + h)
    if xs1 <= xs0 or ys1 <= ys0:
        return
    sub = arr[ys0 - y0:ys1 - y0, xs0 - x0:xs1 - x0]
    a = sub[..., 3:4] * opacity
    region = c.px[ys0:ys1, xs0:xs1]
    region[..., :3] = sub[..., :3] * a + region[..., :3] * (1 - a)
    region[..., 3:4] = a + region[..., 3:4] * (1 - a)


def polka(c, spacing, radius, colour, opacity, x0=0, y0=0, x1=W, y1=H, offset=True):
    m = c.mask()
    d = c.draw(m)
    s = c.ss
    row = 0
    y = y0
    while y < y1 + spacing:
        x = x0 + (spacing / 2 if (offset and row % 2) else 0)
        while x < x1 + spacing:
            d.ellipse([(x - radius) * s, (y - radius) * s, (x + radius) * s, (y + radius) * s], fill=255)
            x += spacing
        y += spacing * (0.5 if offset else 1)
        row += 1
    m = ImageChops.multiply(m, c.rrect(x0, y0, x1, y1, 0))
    c.paint(m, colour, opacity)


def box_wallpaper(c, pitch, size, radius, line, angle):
    """A mask of rounded-square outlines on a grid, rotated by angle degrees."""
    big = int(max(c.W, c.H) * 1.5)
    m = Image.new("L", (big, big), 0)
    d = ImageDraw.Draw(m)
    s = c.ss
    p = pitch * s
    n = int(big / p) + 2
    for i in range(n):
        for j in range(n):
            x, y = i * p + (p / 2 if j % 2 else 0), j * p
            d.rounded_rectangle([x, y, x + size * s, y + size * s], radius=radius * s,
                                outline=255, width=int(line * s))
    m = m.rotate(angle, resample=Image.BICUBIC)
    x0, y0 = (big - c.W) // 2, (big - c.H) // 2
    return m.crop((x0, y0, x0 + c.W, y0 + c.H))


def vignette(c, start):
    """0 in the middle rising to 1 in the corners, from 'start' of the half diagonal on."""
    ys, xs = np.mgrid[0:c.H, 0:c.W].astype(np.float32)
    d = np.sqrt(((xs / c.W - 0.5) * 2) ** 2 + ((ys / c.H - 0.5) * 2) ** 2) / math.sqrt(2)
    return np.clip((d - start) / (1 - start), 0, 1) ** 1.5


def cloud(c, x, y, w, colour=WHITE, opacity=1.0):
    """A soft cloud whose base line starts at (x, y) and is w wide."""
    m = c.mask()
    lobes = [(0.15, 0.0, 0.17), (0.38, -0.12, 0.24), (0.63, -0.06, 0.2), (0.85, 0.02, 0.15)]
    for fx, fy, fr in lobes:
        m.paste(255, mask=c.ellipse(x + fx * w, y + fy * w, fr * w))
    m.paste(255, mask=c.rrect(x, y - 0.05 * w, x + w, y + 0.12 * w, 0.08 * w))
    c.paint(m, colour, opacity)


def make_title(path):
    """Shared by the title, help, name entry and ranking screens: white, black, brown, red,
    yellow and green texts all land on it, so its middle keeps a mid tone."""
    c = Canvas(W, H, ss=2)
    c.paint(np.ones((c.H, c.W), np.float32), c.vgrad("#6FA3E6", "#5A88D4"))
    # a tilted wallpaper of box outlines, barely there
    c.paint(box_wallpaper(c, 128, 88, 22, 6, -12), WHITE, 0.05)
    # corners a little deeper, so the eye rests in the middle
    c.paint(np.ones((c.H, c.W), np.float32) * vignette(c, 0.9), "#3F64B0", 0.35)
    rnd = random.Random(3)
    # soft bokeh circles
    for _ in range(26):
        x, y, r = rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(40, 140)
        c.paint(c.ellipse(x, y, r), WHITE, rnd.uniform(0.03, 0.07))
    # clouds along the bottom, kept clear of the bottom-right corner text
    cloud(c, -80, 1060, 520, WHITE, 0.22)
    cloud(c, 380, 1100, 420, WHITE, 0.14)
    cloud(c, 1480, 1090, 560, WHITE, 0.14)
    cloud(c, 1300, 90, 380, WHITE, 0.10)
    cloud(c, 120, 150, 300, WHITE, 0.10)
    for _ in range(40):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        sparkle(c, x, y, rnd.uniform(6, 16), WHITE, rnd.uniform(0.25, 0.55))
    # playful blocks where no screen writes anything: the logo fills y 100..330 edge to edge,
    # help page 2 puts its bomb at (1700, 500), the bottom line carries texts up to x 1750
    mini_block(c, 1835, 46, 64, 2, 10)
    mini_block(c, 1755, 52, 48, 3, -12)
    mini_block(c, 1800, 405, 80, 1, -8)
    mini_block(c, 1878, 462, 54, 5, 14)
    mini_block(c, 70, 905, 90, 4, 8)
    mini_block(c, 165, 940, 64, 3, -10)
    mini_block(c, 1850, 960, 80, 2, 8)
    mini_block(c, 1800, 1040, 56, 4, -15)
    mini_block(c, 1880, 1050, 50, 5, 20)
    return c.save(path, opaque=True)


def heart(c, x, y, size, colour, angle=0.0):
    """A puffy heart centred at (x, y), size wide, with an outline and a shine."""
    r = size * 0.29
    m = c.mask()
    m.paste(255, mask=c.ellipse(x - r * 0.9, y - r * 0.5, r))
    m.paste(255, mask=c.ellipse(x + r * 0.9, y - r * 0.5, r))
    m.paste(255, mask=c.polygon([(x - r * 1.82, y - r * 0.25), (x + r * 1.82, y - r * 0.25), (x, y + r * 2.0)]))
    m = m.rotate(angle, resample=Image.BICUBIC, center=(x * c.ss, y * c.ss))
    c.shadow(m, dy=3, blur=3, opacity=0.25)
    c.paint(c.grow(m, 3), mix(colour, "#5A3446", 0.35))
    c.paint(m, c.vgrad(mix(colour, "#FFFFFF", 0.45), colour, y - r * 1.5, y + r * 1.5))
    c.paint(c.ellipse(x - r * 1.0, y - r * 0.75, r * 0.35, r * 0.22), WHITE, 0.8)


def bunting(c, x0, x1, y, sag, flag=40):
    """A string of little pennants hanging from (x0, y) to (x1, y)."""
    cols = [BLOCKS[k][1] for k in (1, 2, 3, 4, 5)]
    def at(x):
        t = (x - x0) / (x1 - x0)
        return y + sag * 4 * t * (1 - t)
    c.paint(c.line([(x, at(x)) for x in np.linspace(x0, x1, 40)], 3), "#B07A9A")
    n = int((x1 - x0) / 64)
    for i in range(n):
        xa = x0 + (i + 0.5) * (x1 - x0) / n - 20
        xb = xa + 40
        m = c.polygon([(xa, at(xa)), (xb, at(xb)), ((xa + xb) / 2, (at(xa) + at(xb)) / 2 + flag)])
        c.shadow(m, dy=3, blur=3, opacity=0.2)
        c.paint(m, cols[i % 5])
        c.paint(c.ellipse((xa + xb) / 2, (at(xa) + at(xb)) / 2 + 12, 4), WHITE, 0.8)


def make_game_main(path, label="ここに　つくろう！"):
    """The play screen. The left panel (x < 524) and the bottom band (y >= 803) are covered by
    the game's own cyan rectangles; the 4x4 box sits at (990, 180) with a 90 pitch. The label
    above the box is in the picture, so each language has its own."""
    c = Canvas(W, H, ss=2)
    c.paint(np.ones((c.H, c.W), np.float32), c.vgrad("#FFF3F7", "#FFE4EE"))
    polka(c, 60, 7, "#FFD3E2", 0.8)
    # the tray around the box
    bx, by = 990, 180
    tray = c.rrect(bx - 34, by - 34, bx + 360 + 34, by + 360 + 34, 44)
    c.shadow(tray, dy=10, blur=14, opacity=0.3)
    c.paint(c.grow(tray, 6), "#B07A9A")
    c.paint(tray, c.vgrad("#FFFDF8", "#F6E8D6", by - 34, by + 394))
    inner = c.rrect(bx - 8, by - 8, bx + 368, by + 368, 26)
    c.paint(inner, "#EBD9C3")
    for r in range(4):
        for col in range(4):
            x, y = bx + 90 * col, by + 90 * r
            c.paint(c.rrect(x + 4, y + 4, x + 86, y + 86, 18), "#FFF8EE")
            c.paint(c.rrect(x + 4, y + 4, x + 86, y + 12, 6), "#E3CFB6", 0.5)
    # a label above the box
    lab = c.text(bx + 180, by - 52, label, 40, anchor="ms")
    c.paint(c.grow(lab, 8), WHITE)
    c.paint(lab, "#B0487A")
    # lace along the edges of the game's cyan panels, and bunting across the top
    for x in range(524 + 14, W + 28, 28):
        c.paint(c.ellipse(x, 803, 16), "#F2A7C3")
        c.paint(c.ellipse(x, 803, 14), WHITE)
        c.paint(c.ellipse(x, 795, 3), "#FF9EC4")
    for y in range(14, 803, 28):
        c.paint(c.ellipse(524, y, 16), "#F2A7C3")
        c.paint(c.ellipse(524, y, 14), WHITE)
        c.paint(c.ellipse(532, y, 3), "#FF9EC4")
    bunting(c, 560, 1240, 14, 34)
    bunting(c, 1240, 1920, 14, 34)
    # corner decorations: hearts and stars, never blocks, which a player would try to grab
    for x, y, size, col, ang in ((1830, 150, 60, "#FF8DB9", 12), (1745, 110, 38, "#B49AF3", -14),
                                 (1850, 690, 52, "#74BEF6", -10), (640, 720, 44, "#FFD55C", 10),
                                 (700, 140, 34, "#72D9A8", -8)):
        heart(c, x, y, size, col, ang)
    rnd = random.Random(11)
    for _ in range(14):
        x, y = rnd.uniform(560, 1900), rnd.uniform(20, 790)
        if 930 < x < 1410 and 100 < y < 600:   # not on the tray
            continue
        sparkle(c, x, y, rnd.uniform(8, 16), "#FFB3CF", 0.8)
    # the panel areas the game covers anyway get its cyan, so a scaled or partial draw still fits
    c.paint(c.rrect(0, 0, 524, H, 0), "#00FFFF")
    c.paint(c.rrect(0, 803, W, H, 0), "#00FFFF")
    return c.save(path, opaque=True)


def make_clear(path, heading="けっか はっぴょう", score_label="スコア"):
    """Result screen: the score is written in white at (1450, 565) and "press A" in red at
    (425, 650), both in a 100 px font, so each gets a card of its own. The heading and the
    score's label are in the picture, so each language has its own."""
    c = Canvas(W, H, ss=2)
    c.paint(np.ones((c.H, c.W), np.float32), c.vgrad("#FFE7F0", "#FFDCC8"))
    # sun rays from the top centre
    cx, cy = 960, 300
    ys, xs = np.mgrid[0:c.H, 0:c.W].astype(np.float32)
    ang = np.arctan2(ys / c.ss - cy, xs / c.ss - cx)
    rays = (np.sin(ang * 14) > 0).astype(np.float32)
    c.paint(rays, WHITE, 0.22)
    rnd = random.Random(5)
    cols = ["#FF8DB9", "#74BEF6", "#FFD55C", "#72D9A8", "#B49AF3"]
    for i in range(90):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        col = cols[i % 5]
        if i % 3 == 0:
            c.paint(c.polygon(star_points(x, y, 14, 6, rot=rnd.uniform(0, 72))), col, 0.8)
        else:
            a = rnd.uniform(0, math.pi)
            pts = [(x + 12 * math.cos(a), y + 12 * math.sin(a)), (x - 12 * math.cos(a), y - 12 * math.sin(a))]
            c.paint(c.line(pts, 7), col, 0.75)
    # heading
    t = c.text(960, 250, heading, 150, anchor="ms", stroke=3)
    c.shadow(c.grow(t, 14), dy=8, blur=8, opacity=0.25)
    c.paint(c.grow(t, 14), WHITE)
    c.paint(t, c.vgrad("#FF6FA5", "#E0487F", 120, 260))
    # score card
    card = c.rrect(1360, 440, 1820, 720, 60)
    c.shadow(card, dy=10, blur=14, opacity=0.3)
    c.paint(c.grow(card, 8), WHITE)
    c.paint(card, c.vgrad("#E86A9E", "#C94480", 440, 720))
    lab = c.text(1450, 540, score_label, 60, anchor="ls", stroke=1)
    c.paint(lab, WHITE)
    sparkle(c, 1770, 490, 22, WHITE, 0.9)
    sparkle(c, 1735, 530, 12, WHITE, 0.8)
    # prompt card
    pc = c.rrect(360, 620, 880, 790, 50)
    c.shadow(pc, dy=8, blur=12, opacity=0.25)
    c.paint(c.grow(pc, 8), "#FF9EC4")
    c.paint(pc, CREAM)
    # cheering blocks
    for i, (x, col, ang) in enumerate(((700, 1, -8), (840, 2, 6), (980, 3, -4), (1120, 4, 8), (1260, 5, -6))):
        mini_block(c, x, 930 - (i % 2) * 30, 120, col, ang)
    # a big star in the middle
    st = rounded_star(c, 960, 520, 150, 72, 10)
    stm = Image.fromarray((st * 255).astype(np.uint8), "L")
    c.shadow(stm, dy=8, blur=10, opacity=0.3)
    c.paint(c.grow(stm, 10), "#E0A21A")
    c.paint(st, c.vgrad("#FFF6B0", "#FFC93C", 380, 660))
    face(c, 960, 540, 2.6, ink="#6B3A1E", happy=True)
    return c.save(path, opaque=True)


def make_end(path):
    """Credits: a yellow heading over a deep night sky, then red and blue lines on a cream
    card whose rim starts below the heading's lowest stroke (y 351), down to the thank-you
    line at y 930. A tab of the card rises behind "BGM" (its box 918..1002 x 300..357),
    in the gap the heading's strokes leave there, so every section title is on the card."""
    c = Canvas(W, H, ss=2)
    c.paint(np.ones((c.H, c.W), np.float32), c.vgrad("#120E2E", "#211A4C", 0, 360))
    c.paint(np.ones((c.H, c.W), np.float32) * (np.arange(c.H, dtype=np.float32)[:, None] >= 360 * c.ss),
            c.vgrad("#211A4C", "#6A5CB4", 360, 1080))
    rnd = random.Random(9)
    for _ in range(70):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 420)
        # dim where the heading's strokes run, so they keep their contrast
        op = rnd.uniform(0.5, 0.9) * (0.35 if 80 < y < 360 else 1.0)
        sparkle(c, x, y, rnd.uniform(4, 12), "#FFF3B0", op)
    moon = c.ellipse(1858, 46, 34)  # the heading fills y 90..350 edge to edge
    c.paint(c.blur(moon, 20), "#FFF3B0", 0.6)
    c.paint(moon, "#FFF6C8")
    c.paint(c.ellipse(1872, 36, 30), "#120E2E")
    card = ImageChops.lighter(c.rrect(110, 376, 1810, 1064, 70), c.rrect(904, 294, 1016, 420, 16))
    # grown and shrunk again: the corners where the tab meets the card round off too
    card = ImageChops.invert(c.grow(ImageChops.invert(c.grow(card, 14)), 14))
    c.shadow(card, dy=12, blur=18, opacity=0.35)
    c.paint(c.grow(card, 10), "#FFB3CF")
    c.paint(card, c.vgrad("#FFFDF7", "#FFF1E0", 360, 1062))
    polka(c, 80, 6, "#FDE3D2", 0.7, 150, 420, 1770, 1024)
    # blocks in the card's corners, clear of every credit line
    mini_block(c, 200, 450, 80, 1, -10)
    mini_block(c, 290, 480, 60, 3, 8)
    mini_block(c, 1720, 450, 80, 2, 10)
    mini_block(c, 1630, 480, 60, 4, -8)
    mini_block(c, 205, 830, 80, 5, -12)
    mini_block(c, 1715, 830, 80, 4, 12)
    return c.save(path, opaque=True)


def make_gamepad(path):
    """Help page 2 draws this at (0, -50); the button labels start at x 320 (START, y 360)
    and x 550 (A and Y, y 180 and 270), so the pad stays in the top-left corner."""
    Wp, Hp = 560, 470
    c = Canvas(Wp, Hp, ss=4)
    ol = "#5E4A78"
    body = c.mask()
    # everything stays above y 400 here (350 on screen), where the START label is written
    body.paste(255, mask=c.rrect(40, 90, 520, 320, 100))
    body.paste(255, mask=c.line([(125, 250), (105, 330)], 130))
    body.paste(255, mask=c.line([(435, 250), (455, 330)], 130))
    c.shadow(body, dy=10, blur=10, opacity=0.35)
    c.paint(c.grow(body, 7), ol)
    c.paint(body, c.vgrad("#FBF8FF", "#DCD3F5", 90, 400))
    c.paint(c.rrect(95, 104, 300, 126, 11), WHITE, 0.8)
    # d-pad
    dx, dy = 150, 195
    for m in (c.rrect(dx - 55, dy - 19, dx + 55, dy + 19, 9), c.rrect(dx - 19, dy - 55, dx + 19, dy + 55, 9)):
        c.paint(c.grow(m, 3), ol)
    for m in (c.rrect(dx - 55, dy - 19, dx + 55, dy + 19, 9), c.rrect(dx - 19, dy - 55, dx + 19, dy + 55, 9)):
        c.paint(m, "#7E72A6")
    # left stick
    st = c.ellipse(228, 268, 36)
    c.paint(c.grow(st, 4), ol)
    c.paint(st, c.rgrad(218, 258, 42, "#A89CD0", "#6E6296"))
    # face buttons: Y top, X left, B right, A bottom, coloured as the help page writes them
    fx, fy = 410, 195
    buttons = (("Y", 0, -44, "#FFD54F"), ("X", -44, 0, "#6FA8FF"), ("B", 44, 0, "#FF6F8E"), ("A", 0, 44, "#4FD98A"))
    for name, ox, oy, col in buttons:
        b = c.ellipse(fx + ox, fy + oy, 25)
        c.shadow(b, dy=3, blur=2, opacity=0.3)
        c.paint(c.grow(b, 3), ol)
        c.paint(b, col)
        c.paint(c.ellipse(fx + ox - 7, fy + oy - 9, 9, 5), WHITE, 0.6)
        t = c.text(fx + ox, fy + oy + 1, name, 28, font=BOLD_SANS, anchor="mm")
        c.paint(t, WHITE)
    # START
    sb = c.rrect(285, 180, 335, 202, 11)
    c.paint(c.grow(sb, 3), ol)
    c.paint(sb, "#9A90B8")
    t = c.text(310, 222, "START", 17, font=BOLD_SANS, anchor="mm")
    c.paint(t, ol)
    c.paint(c.rrect(225, 180, 255, 202, 11), "#C9C0E0")
    # a tiny face on the pad
    face(c, 330, 275, 1.3, ink=ol)
    return c.save(path)
