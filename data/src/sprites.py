"""Small pictures: block tiles, star, bombs, explosion, hand cursor, timer and gauge."""
import math
import random

import numpy as np
from PIL import Image

from gfx import Canvas, star_points, mix
from palette import BLOCKS, INK, CHEEK, WHITE, CREAM, CREAM_DEEP


def face(c, cx, cy, scale=1.0, ink=INK, blush=True, happy=False):
    """A small friendly face centred at (cx, cy)."""
    e = 8.5 * scale
    if happy:  # closed, smiling eyes
        for sx in (-1, 1):
            x = cx + sx * e * 1.35
            pts = [(x - 4.5 * scale + i * 0.9 * scale,
                    cy - 1 * scale - math.sin(math.pi * i / 10) * 3.5 * scale) for i in range(11)]
            c.paint(c.line(pts, 2.4 * scale), ink)
    else:
        for sx in (-1, 1):
            x = cx + sx * e * 1.35
            c.paint(c.ellipse(x, cy, 3.6 * scale, 4.4 * scale), ink)
            c.paint(c.ellipse(x - 1.1 * scale, cy - 1.5 * scale, 1.3 * scale), WHITE)
    if blush:
        for sx in (-1, 1):
            c.paint(c.blur(c.ellipse(cx + sx * e * 2.35, cy + 5.5 * scale, 4.6 * scale, 2.8 * scale),
                           0.8 * scale), CHEEK, 0.45)
    pts = [(cx - 4.2 * scale + i * 0.84 * scale,
            cy + 5.2 * scale + math.sin(math.pi * i / 10) * 3.2 * scale) for i in range(11)]
    c.paint(c.line(pts, 2.2 * scale), ink)


def _eyes_round(c, cx, cy, ink):
    for sx in (-1, 1):
        x = cx + sx * 11.5
        c.paint(c.ellipse(x, cy, 3.8, 4.6), ink)
        c.paint(c.ellipse(x - 1.1, cy - 1.6, 1.4), WHITE)


def _arc(cx, cy, w, h, n=11):
    """Points of an arch (h > 0 bulges up) of width w centred at (cx, cy)."""
    return [(cx - w / 2 + i * w / (n - 1), cy - math.sin(math.pi * i / (n - 1)) * h) for i in range(n)]


def _smile(c, cx, cy, ink, w=8.4, h=3.2, width=2.3):
    c.paint(c.line(_arc(cx, cy, w, -h), width), ink)


def _open_mouth(c, cx, cy, ink, w=10.0, h=6.5):
    """A 'D' mouth laughing, with a little tongue."""
    pts = [(cx - w / 2, cy)] + _arc(cx, cy, w, -h, 15)[1:-1] + [(cx + w / 2, cy)]
    m = c.polygon(pts)
    c.paint(c.grow(m, 0.6), ink)
    c.paint(c.ellipse(cx, cy + h * 0.62, w * 0.26, h * 0.28), "#FF8FA6")


def _cheeks(c, cx, cy):
    for sx in (-1, 1):
        c.paint(c.blur(c.ellipse(cx + sx * 20, cy + 6, 4.6, 2.8), 0.8), CHEEK, 0.45)


def _face(c, kind, cx, cy, ink):
    """Each colour's own expression, so the five tell apart by face as well as by colour."""
    if kind == 1:  # blissful: closed, smiling eyes
        for sx in (-1, 1):
            c.paint(c.line(_arc(cx + sx * 11.5, cy + 1, 9.5, 4.0), 2.6), ink)
        _smile(c, cx, cy + 6, ink)
    elif kind == 2:  # calm: round shining eyes
        _eyes_round(c, cx, cy, ink)
        _smile(c, cx, cy + 6, ink)
    elif kind == 3:  # cheeky: a wink and a laugh
        c.paint(c.ellipse(cx - 11.5, cy, 3.8, 4.6), ink)
        c.paint(c.ellipse(cx - 12.6, cy - 1.6, 1.4), WHITE)
        c.paint(c.line([(cx + 7, cy - 3), (cx + 13.5, cy), (cx + 7, cy + 3)], 2.5), ink)
        _open_mouth(c, cx, cy + 5.5, ink)
    elif kind == 4:  # sleepy: flat eyes and a small 'o'
        for sx in (-1, 1):
            c.paint(c.line([(cx + sx * 11.5 - 4.5, cy + 1), (cx + sx * 11.5 + 4.5, cy + 1)], 2.6), ink)
        c.paint(c.ellipse(cx, cy + 8, 3.0, 3.4), ink)
        c.paint(c.ellipse(cx, cy + 8.4, 1.5, 1.9), "#FF8FA6")
    else:  # excited: squeezed > < eyes
        c.paint(c.line([(cx - 15, cy - 4), (cx - 8.5, cy), (cx - 15, cy + 4)], 2.6), ink)
        c.paint(c.line([(cx + 15, cy - 4), (cx + 8.5, cy), (cx + 15, cy + 4)], 2.6), ink)
        _open_mouth(c, cx, cy + 5.5, ink, w=11.0, h=7.0)
    _cheeks(c, cx, cy)


def _mark(c, kind, cx, cy, r):
    """Each colour's own shape, centred at (cx, cy) within radius r."""
    if kind == 1:  # heart
        lobes = [c.ellipse(cx - r * 0.47, cy - r * 0.3, r * 0.53), c.ellipse(cx + r * 0.47, cy - r * 0.3, r * 0.53)]
        tip = c.polygon([(cx - r * 0.98, cy - r * 0.18), (cx + r * 0.98, cy - r * 0.18), (cx, cy + r * 0.95)])
        m = Image.fromarray(np.maximum.reduce([np.asarray(x) for x in lobes + [tip]]))
    elif kind == 2:  # drop
        body = c.ellipse(cx, cy + r * 0.3, r * 0.64)
        top = c.polygon([(cx, cy - r * 1.0), (cx - r * 0.6, cy + r * 0.1), (cx + r * 0.6, cy + r * 0.1)])
        m = Image.fromarray(np.maximum(np.asarray(body), np.asarray(top)))
    elif kind == 3:  # star
        m = c.polygon(star_points(cx, cy + r * 0.08, r * 1.02, r * 0.46))
    elif kind == 4:  # leaf, pointing up and right
        a = math.radians(-45)
        pts = []
        for i in range(25):
            t = i / 24 * 2 - 1  # along the leaf
            half = (1 - t * t) * 0.6 * r
            pts.append((t * r, half))
        pts += [(x, -y) for x, y in reversed(pts)]
        rot = [(cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)) for x, y in pts]
        m = c.polygon(rot)
    else:  # crescent moon
        disc = np.asarray(c.ellipse(cx, cy, r * 0.92)).astype(np.int16)
        bite = np.asarray(c.ellipse(cx + r * 0.45, cy - r * 0.3, r * 0.72)).astype(np.int16)
        m = Image.fromarray(np.clip(disc - bite, 0, 255).astype(np.uint8))
    return m


def block_tile(c, x0, light, base, deep, kind=None):
    """One 90x90 jelly block whose left edge is at x0; kind 1..5 gives it its face and mark."""
    outer = c.rrect(x0 + 2.5, 2.5, x0 + 87.5, 87.5, 21)
    c.shadow(outer, dy=1.5, blur=1.5, opacity=0.25)
    c.paint(outer, deep)
    body = c.rrect(x0 + 6, 5.5, x0 + 84, 84, 17.5)
    c.paint(body, mix(base, deep, 0.35))
    top = c.rrect(x0 + 6, 5.5, x0 + 84, 78, 17.5)
    c.paint(top, c.vgrad(light, base, 8, 62))
    # glossy highlight
    c.paint(c.rrect(x0 + 14, 11, x0 + 44, 20, 4.5), WHITE, 0.75)
    if kind:
        ink = mix(INK, deep, 0.25)
        m = _mark(c, kind, x0 + 65, 24, 12.5)
        c.paint(c.grow(m, 2.4), mix(INK, deep, 0.45))
        c.paint(m, WHITE)
        _face(c, kind, x0 + 43, 52, ink)


def make_blocks(path):
    c = Canvas(540, 90, ss=4)
    # tile 0: an empty slot, never drawn by the game but handy as the board's socket
    slot = c.rrect(4, 4, 86, 86, 19)
    c.paint(slot, CREAM_DEEP, 0.55)
    c.paint(c.rrect(8, 8, 82, 82, 15), CREAM, 0.7)
    for k in range(1, 6):
        light, base, deep = BLOCKS[k]
        block_tile(c, 90 * k, light, base, deep, kind=k)
    return c.save(path)


def rounded_star(c, cx, cy, r_out, r_in, soften, n=5, rot=-90):
    m = c.polygon(star_points(cx, cy, r_out, r_in, n=n, rot=rot))
    b = np.asarray(c.blur(m, soften), np.float32)
    return np.clip((b - 110.0) * 3.0, 0, 255) / 255.0


def make_star(path, size=256):
    c = Canvas(size, size, ss=4)
    k = size / 256.0
    cx, cy = 128 * k, 134 * k
    outer = rounded_star(c, cx, cy, 120 * k, 60 * k, 9 * k)
    om = Image.fromarray((outer * 255).astype(np.uint8), "L")
    c.shadow(om, dy=5 * k, blur=5 * k, opacity=0.3)
    c.paint(outer, "#E0A21A")
    inner = rounded_star(c, cx, cy + 1 * k, 108 * k, 52 * k, 8 * k)
    c.paint(inner, c.vgrad("#FFF6B0", "#FFC93C", 20 * k, 220 * k))
    hl = rounded_star(c, cx - 6 * k, cy - 10 * k, 70 * k, 30 * k, 8 * k)
    c.paint(hl, WHITE, 0.35)
    c.paint(c.rrect(92 * k, 70 * k, 118 * k, 80 * k, 5 * k), WHITE, 0.7)
    face(c, cx, cy + 8 * k, 2.0 * k, ink="#6B3A1E")
    return c.save(path)


def bezier(p0, p1, p2, n=32):
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]) for t in np.linspace(0, 1, n)]


def bomb(c, cx, cy, r, lit=True):
    """A round, cute bomb with body radius r centred at (cx, cy); its cap leans to the
    upper right and the lit fuse curls up from it."""
    ol = "#3E3560"
    u = r / 70.0
    body = c.ellipse(cx, cy, r)
    c.shadow(body, dy=5 * u, blur=6 * u, opacity=0.35)
    capx, capy = cx + r * 0.62, cy - r * 0.80
    fuse = bezier((capx + 2 * u, capy - 8 * u), (capx + 8 * u, capy - 40 * u), (capx + 34 * u, capy - 38 * u))
    c.paint(c.line(fuse, 9 * u), "#7A4E34")
    c.paint(c.line(fuse, 5 * u), "#D9A47A")
    cap = c.polygon([(capx - 17 * u, capy - 2 * u), (capx + 5 * u, capy - 19 * u),
                     (capx + 20 * u, capy + 1 * u), (capx - 2 * u, capy + 18 * u)])
    c.paint(c.grow(cap, 3.5 * u), ol)
    c.paint(c.grow(body, 4 * u), ol)
    c.paint(body, c.rgrad(cx - 25 * u, cy - 28 * u, 110 * u, "#9C94D8", "#4A4380"))
    c.paint(cap, c.vgrad("#C4BDF0", "#7A72B6", capy - 19 * u, capy + 18 * u))
    # shine
    c.paint(c.ellipse(cx - 30 * u, cy - 32 * u, 18 * u, 11 * u), WHITE, 0.6)
    c.paint(c.ellipse(cx - 8 * u, cy - 47 * u, 5 * u), WHITE, 0.6)
    face(c, cx - 2 * u, cy + 12 * u, 2.3 * u, ink="#231C3E", blush=True)
    if lit:
        tx, ty = fuse[-1]
        c.paint(c.blur(c.ellipse(tx, ty, 16 * u), 6 * u), "#FFE27A", 0.95)
        c.paint(c.polygon(star_points(tx, ty, 19 * u, 7 * u, n=6, rot=-90)), "#FF9A3C")
        c.paint(c.polygon(star_points(tx, ty, 11 * u, 4.5 * u, n=6, rot=-60)), "#FFF3A0")
        for ang, d in ((-60, 26), (10, 24), (-130, 22)):
            a_ = math.radians(ang)
            c.paint(c.ellipse(tx + d * u * math.cos(a_), ty + d * u * math.sin(a_), 2.6 * u), "#FFC247")


def make_bomb(path, size):
    c = Canvas(size, size, ss=4 if size <= 256 else 2)
    k = size / 200.0
    bomb(c, 86 * k, 122 * k, 68 * k)
    return c.save(path)


def make_explosion(path, size=800):
    """A cartoon 'poof': a ring of puffy clouds around a bright burst, with confetti.
    Drawn at 25 %, so it covers about 200 px around the spot where the bomb went off."""
    c = Canvas(size, size, ss=2)
    k = size / 800.0
    cx = cy = size / 2
    rnd = random.Random(7)
    c.paint(c.blur(c.ellipse(cx, cy, 300 * k), 45 * k), "#FFF1B8", 0.9)
    # the cloud ring: overlapping puffs, outlined as one shape
    puffs = c.mask()
    for i in range(11):
        a = 2 * math.pi * i / 11 + 0.2
        d = 225 * k
        rr = (95 + 18 * math.sin(i * 2.3)) * k
        puffs.paste(255, mask=c.ellipse(cx + d * math.cos(a), cy + d * math.sin(a), rr))
    puffs.paste(255, mask=c.ellipse(cx, cy, 230 * k))
    c.paint(c.grow(puffs, 10 * k), "#FF8DB9")
    c.paint(puffs, c.rgrad(cx, cy - 60 * k, 360 * k, "#FFFFFF", "#FFC4DA"))
    for i in range(11):  # a highlight on the upper part of each puff
        a = 2 * math.pi * i / 11 + 0.2
        d = 225 * k
        rr = (95 + 18 * math.sin(i * 2.3)) * k
        c.paint(c.ellipse(cx + d * math.cos(a) - rr * 0.25, cy + d * math.sin(a) - rr * 0.35,
                          rr * 0.35, rr * 0.2), WHITE, 0.8)
    # the burst in the middle
    burst = rounded_star(c, cx, cy, 210 * k, 110 * k, 6 * k, n=8)
    bm = Image.fromarray((burst * 255).astype(np.uint8), "L")
    c.paint(c.grow(bm, 8 * k), "#FFB547")
    c.paint(burst, c.rgrad(cx, cy, 210 * k, "#FFFBE0", "#FFD55C"))
    inner = rounded_star(c, cx, cy, 120 * k, 62 * k, 5 * k, n=8, rot=-67.5)
    c.paint(inner, WHITE, 0.95)
    # confetti flying out
    cols = ["#FF8DB9", "#74BEF6", "#FFD55C", "#72D9A8", "#B49AF3"]
    for i in range(26):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(300, 375) * k
        x, y = cx + d * math.cos(a), cy + d * math.sin(a)
        col = cols[i % len(cols)]
        if i % 3 == 0:
            c.paint(c.polygon(star_points(x, y, 22 * k, 9 * k, rot=rnd.uniform(0, 72))), col)
        elif i % 3 == 1:
            c.paint(c.ellipse(x, y, 11 * k), col)
        else:
            ang = rnd.uniform(0, math.pi)
            p = [(x - 14 * k * math.cos(ang), y - 14 * k * math.sin(ang)),
                 (x + 14 * k * math.cos(ang), y + 14 * k * math.sin(ang))]
            c.paint(c.line(p, 9 * k), col)
    return c.save(path)


def make_cursor(path):
    """Pointing hand. The game draws it at 10 % centred 40 px left of and 100 px below the
    pointer, so the fingertip sits 400 px right of and 1000 px above the image centre."""
    W, H = 1800, 2200
    c = Canvas(W, H, ss=1)
    tipx, tipy = W / 2 + 400, H / 2 - 1000
    ol = "#6B4A5E"
    glove = c.vgrad("#FFFFFF", "#FFE6EF", tipy, tipy + 900)
    fw = 190  # finger width
    finger = c.rrect(tipx - fw / 2, tipy, tipx + fw / 2, tipy + 560, fw / 2)
    palm = c.rrect(tipx - fw / 2, tipy + 380, tipx + 425, tipy + 870, 150)
    tops = (300, 325, 360)
    curled = [c.rrect(tipx + 70 + i * 120, tipy + t, tipx + 70 + i * 120 + 150, tipy + 600, 75)
              for i, t in enumerate(tops)]
    thumb = c.line([(tipx - 30, tipy + 660), (tipx - 190, tipy + 520)], 160)
    union = c.mask()
    for p in [palm, finger, thumb] + curled:
        union.paste(255, mask=p)
    c.shadow(union, dx=25, dy=40, blur=30, opacity=0.35)
    c.paint(c.grow(union, 44), ol)
    c.paint(union, glove)
    # creases between the curled fingers and where the thumb folds
    for i, t in enumerate(tops[1:]):
        x = tipx + 70 + (i + 1) * 120 + 8
        c.paint(c.line([(x, tipy + t + 40), (x, tipy + t + 150)], 22), ol, 0.75)
    c.paint(c.line([(tipx - 20, tipy + 600), (tipx + 40, tipy + 660)], 22), ol, 0.5)
    # cuff
    cuff = c.rrect(tipx - 110, tipy + 800, tipx + 440, tipy + 960, 60)
    c.paint(c.grow(cuff, 40), ol)
    c.paint(cuff, c.vgrad("#FFB3CF", "#FF8DB9", tipy + 800, tipy + 960))
    c.paint(c.rrect(tipx - 60, tipy + 830, tipx + 200, tipy + 870, 20), WHITE, 0.6)
    # shine on the finger
    c.paint(c.rrect(tipx - 50, tipy + 60, tipx - 5, tipy + 250, 22), WHITE, 0.9)
    return c.save(path)


GAUGE_OUT, GAUGE_IN = 104, 70   # on-screen radii of the countdown ring


def make_timer(path, size=1200, dial_dx=7 / 0.27, dial_dy=-1 / 0.27):
    """An alarm-clock face. The game draws it at 27 % around (255, 655) and sweeps the gauge
    around (262, 654), so the dial centre is moved to sit under the gauge."""
    c = Canvas(size, size, ss=2)
    cx, cy = size / 2 + dial_dx, size / 2 + dial_dy
    R = 480
    ol = "#6B4A5E"
    # bells and legs behind the body; all of it stays above the label the game writes at y 800
    for sx in (-1, 1):
        bx, by = cx + sx * 310, cy - 350
        bell = c.ellipse(bx, by, 150, 120)
        c.paint(c.grow(bell, 26), ol)
        c.paint(bell, c.vgrad("#FFC8DC", "#FF8DB9", by - 120, by + 120))
        c.paint(c.ellipse(bx - 40 * sx, by - 50, 40, 22), WHITE, 0.7)
        leg = c.line([(cx + sx * 280, cy + 360), (cx + sx * 340, cy + 440)], 70)
        c.paint(c.grow(leg, 26), ol)
        c.paint(leg, "#FF8DB9")
    knob = c.rrect(cx - 55, cy - R - 70, cx + 55, cy - R + 20, 26)
    c.paint(c.grow(knob, 26), ol)
    c.paint(knob, "#FFD55C")
    body = c.ellipse(cx, cy, R)
    c.shadow(body, dy=30, blur=30, opacity=0.35)
    c.paint(c.grow(body, 30), ol)
    c.paint(body, c.vgrad("#FFB3CF", "#FF7FAE", cy - R, cy + R))
    c.paint(c.ellipse(cx, cy, R - 70), ol, 0.35)
    c.paint(c.ellipse(cx, cy, R - 80), CREAM)
    # the track the gauge fills, at 27 %
    ro, ri = GAUGE_OUT / 0.27, GAUGE_IN / 0.27
    c.paint(c.ellipse(cx, cy, ro + 8), "#F6E3EA")
    c.paint(c.ellipse(cx, cy, ri - 8), WHITE)
    # dots around the rim, bigger at the quarters
    for i in range(12):
        a = math.radians(i * 30)
        r0 = (ro + R - 80) / 2
        c.paint(c.ellipse(cx + r0 * math.sin(a), cy - r0 * math.cos(a), 16 if i % 3 else 24), ol, 0.7)
    return c.save(path)


def ring(c, cx, cy, ro, ri):
    return np.clip(np.asarray(c.ellipse(cx, cy, ro), np.float32)
                   - np.asarray(c.ellipse(cx, cy, ri), np.float32), 0, 255) / 255.0


def make_gauge(path, size=216):
    """The countdown ring swept by the radial gauge, drawn at full scale."""
    c = Canvas(size, size, ss=4)
    cx = cy = size / 2
    c.paint(ring(c, cx, cy, GAUGE_OUT, GAUGE_IN), c.rgrad(cx, cy, GAUGE_OUT, "#FFD0E0", "#FF5F98"))
    # a lighter band for a soft, rounded look
    mid = (GAUGE_OUT + GAUGE_IN) / 2
    c.paint(ring(c, cx, cy, mid + 8, mid - 2), WHITE, 0.35)
    return c.save(path)
