#!/usr/bin/python3
"""Composes every screen the way the game draws it (the same positions, scales and draw
order, with the same faces the font files are made from) so the pictures can be checked
for layout and readability. Usage: preview_scenes.py OUT_DIR"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_colours  # noqa: E402
IMG = os.path.join(HERE, "..", "Resource", "Images")
MARU = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"
GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
BODY, S120, S240, LABEL = (MARU, 56), (MARU, 120), (MARU, 240), (MARU, 72)

STAGES = [
    [0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 2, 3, 0, 0, 1, 1, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 4, 3, 0, 0, 2, 5, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 5, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 3, 5, 0, 0, 2, 4, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 1, 1, 1, 0, 1, 4, 5, 0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0, 2, 3, 0, 2, 1, 1, 3, 0, 0, 0, 0],
]


def load(rel):
    return Image.open(os.path.join(IMG, rel)).convert("RGBA")


class Screen:
    def __init__(self):
        self.im = Image.new("RGBA", (1920, 1080), (0, 0, 0, 255))
        self.alpha = 255

    def image(self, x, y, im, opacity=None):
        op = self.alpha if opacity is None else opacity
        if op < 255:
            im = im.copy()
            a = np.asarray(im)[..., 3].astype(np.float32) * op / 255
            im.putalpha(Image.fromarray(a.astype(np.uint8)))
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        layer.paste(im, (int(x), int(y)))
        self.im = Image.alpha_composite(self.im, layer)

    def image_centred(self, x, y, scale, im, opacity=None):
        w, h = max(1, round(im.width * scale)), max(1, round(im.height * scale))
        small = im.convert("RGBa").resize((w, h), Image.LANCZOS).convert("RGBA")
        self.image(x - w / 2, y - h / 2, small, opacity)

    def gauge(self, cx, cy, start, im):
        a = np.array(im)
        h, w = a.shape[:2]
        ys, xs = np.mgrid[0:h, 0:w]
        ang = (np.degrees(np.arctan2(xs + 0.5 - w / 2, -(ys + 0.5 - h / 2))) % 360) / 3.6
        a[..., 3] = np.where(ang >= start, a[..., 3], 0)
        self.image(cx - w / 2, cy - h / 2, Image.fromarray(a))

    def rect(self, x1, y1, x2, y2, colour):
        d = ImageDraw.Draw(self.im)
        d.rectangle([x1, y1, x2 - 1, y2 - 1], fill=rgb(colour))

    def tri(self, pts, colour):
        ImageDraw.Draw(self.im).polygon(pts, fill=rgb(colour))

    def width(self, text, font):
        return int(ImageFont.truetype(font[0], font[1]).getlength(text))

    def text(self, x, y, text, colour, font, opacity=None):
        op = self.alpha if opacity is None else opacity
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        f = ImageFont.truetype(font[0], font[1])
        ImageDraw.Draw(layer).text((x, y), text, font=f, fill=rgb(colour) + (op,))
        self.im = Image.alpha_composite(self.im, layer)

    def centred(self, y, text, colour, font):
        self.text(960 - self.width(text, font) // 2, y, text, colour, font)


def rgb(c):
    return ((c >> 16) & 255, (c >> 8) & 255, c & 255)


def tiles():
    b = load("2-4a/block.png")
    return [b.crop((90 * k, 0, 90 * k + 90, 90)) for k in range(6)]


def title():
    s = Screen()
    s.image(0, 0, load("Scene/title.png"))
    s.centred(100, "ぴたぴたボックス", 0x66290E, S240)
    for i, t in enumerate(["ぷれい", "へるぷ", "らんきんぐ", "しゅうりょう"]):
        sel = i == 0
        w = s.width(t, S120)
        s.text(960 - w // 2, 480 + 140 * i, t, 0x000000 if sel else 0xFFFFFF, S120, 255 if sel else 180)
    return s


def help_page(page):
    s = Screen()
    s.image(0, 0, load("Scene/title.png"))
    s.text(0, 1000, "Bでタイトルへ", 0xFF0000, BODY)
    s.text(1300, 1000, "Aでゲームかいし", 0x00FF00, BODY)
    if page == 1:
        s.centred(75, "ルールせつめい", 0x66290E, S120)
        s.centred(225, "ひだりうえの　おだいと　おなじかたちを　つくろう", 0, BODY)
        s.centred(325, "なんこ　できたか　ともだちと　しょうぶ！", 0, BODY)
        s.centred(500, "せいげんじかん", 0x66290E, S120)
        s.centred(675, "せいげんじかんが　なくなったら　おしまい", 0, BODY)
        s.centred(775, "くりあ　するほど　じかんが　のびるよ！", 0, BODY)
        star = load("2-4a/Star.png")
        s.image(1600, 450, star)
        s.image(25, 350, star)
    else:
        s.image(0, -50, load("gamepad.png"))
        s.centred(25, "そうさせつめい", 0x66290E, S120)
        for label, x, y, col, desc in (("Aボタン", 550, 180, 0x00FF00, ":つかむ、もってるはこをおく"),
                                       ("Yボタン", 550, 270, 0xFFFF00, ":はこをまわす"),
                                       ("STARTボタン", 320, 360, 0x777777, ":リセット")):
            s.text(x + 2, y + 2, label, 0, BODY)
            s.text(x, y, label, col, BODY)
            s.text(850, y, desc, 0, BODY)
        s.text(1350, 290, "（未実装）", 0, (GOTHIC, 50))
        s.text(1200, 380, "（未実装）", 0, (GOTHIC, 50))
        s.image(1700, 500, load("2-4a/bomb_normal.png"))
        s.centred(500, "ばくだんについて", 0x66290E, S120)
        lines = ((665, "Xボタン", 0x0000FF, "Xボタンで　 ばくだんを　せんたく！", " 　　　で　ばくだんを　せんたく！", "Xボタンで　ばくだんを　せんたく！"),
                 (755, "　　　　　　　　Aボタン", 0x00FF00, "せんたくちゅう　Aボタンで 　ブロックを　けせる！", "せんたくちゅう　 　　　で　ブロックを　けせる！", "せんたくちゅう　Aボタンで　ブロックを　けせる！"),
                 (845, "Bボタン", 0xFF0000, "Bボタンで　 せんたくを　キャンセル", " 　　　で　せんたくを　キャンセル", "Bボタンで　せんたくを　キャンセル"))
        for y, btn, col, mb, sent, ms in lines:
            wb, ws = s.width(mb, BODY), s.width(ms, BODY)
            s.text(960 - wb // 2 + 2, y + 2, btn, 0, BODY)
            s.text(960 - wb // 2, y, btn, col, BODY)
            s.text(960 - ws // 2, y, sent, 0, BODY)
        s.text(1650, 825, "（けせない）", 0, (GOTHIC, 50))
    s.centred(1000, f"{page}/2", 0, BODY)
    right, left = (0, 0x777777) if page == 1 else (0x777777, 0)
    s.tri([(1100, 1015), (1125, 1040), (1100, 1065)], right)
    s.tri([(825, 1015), (800, 1040), (825, 1065)], left)
    return s


def name_entry():
    s = Screen()
    s.image(0, 0, load("Scene/title.png"))
    s.centred(100, "なまえにゅうりょく", 0xFFFFFF, BODY)
    s.rect(615, 240, 1365, 350, 0xFFFFFF)
    s.text(640, 250, "PITA", 0, BODY)
    row, col = 1, 3
    s.rect(308 + 85 * col, 353 + 85 * row, 383 + 85 * col, 430 + 85 * row, 0x808080)
    s.text(1250, 705, "OK", 0xFFFFFF, BODY)
    rows = ["ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789"]
    for i, r in enumerate(rows):
        for j, ch in enumerate(r):
            x, y = 318 + 85 * j, 355 + 85 * i
            if (i, j) in ((0, 8), (2, 8), (2, 11)):
                x = 328 + 85 * j
            if (i, j) == (2, 6):
                x, y = 828, 518
            s.text(x, y, ch, 0 if (i, j) == (row, col) else 0xFFFFFF, BODY)
    s.centred(840, "STARTボタン or OKでかくてい", 0xFFFFFF, BODY)
    return s


def ranking():
    s = Screen()
    s.image(0, 0, load("Scene/title.png"))
    s.text(470, 75, "ランキング", 0xFFD800, BODY)
    for i, (place, name, score) in enumerate(((1, "PITAPITA", 8), (2, "box", 6), (3, "Hana", 5), (4, "ken", 3), (5, "AAA", 1))):
        y = 220 + 70 * i
        col = 0xC0C0C0 if place == 1 else 0
        s.text(270, y, f"{place}位", col, BODY)
        s.text(400, y, name, col, BODY)
        w = s.width(str(score), BODY)
        s.text(950 - w // 2, y, f"{score:6d}pt", col, BODY)
    s.text(425, 650, "A でタイトル", 0xFF0000, BODY)
    return s


def play(stage=2, seconds=9, frames=30, bomb_state=0):
    s = Screen()
    t = tiles()
    s.image(0, 0, load("Scene/game_main.png"))
    s.rect(0, 803, 1920, 1080, 0x00FFFF)
    s.rect(0, 0, 524, 1080, 0x00FFFF)
    s.image_centred(255, 655, 0.27, load("Scene/Timer.png"))
    s.text(40, 400, "ステージ：", 0, (GOTHIC, 40))
    s.text(350, 400, str(stage + 1), 0, (GOTHIC, 40))
    pat = STAGES[stage]
    for r in range(4):
        for c in range(4):
            v = pat[4 * r + c]
            if v:
                s.image(990 + 90 * c, 180 + 90 * r, t[v], 100)
    for r in range(4):
        for c in range(4):
            v = pat[4 * r + c]
            if v:
                s.image_centred(int((c + 1.2) * 72), 144 + 72 * r, 0.8, t[v])
    s.text(20, 20, "おだい", 0, LABEL)
    s.gauge(262, 654, 101 - (frames * 0.0253 + seconds * 1.666), load("TestCircle.png"))
    s.text(242, 635, f"{seconds:02d}", 0, (GOTHIC, 40))
    s.text(0, 800, "STARTボタンでりせっと", 0, LABEL)
    pieces = []
    for r in range(4):
        for c in range(4):
            pieces.append([540 + 270 * r + 90 * c, 270, pat[4 * r + c]])
    # the first coloured piece is being carried; one already sits in its cell
    coloured = [p for p in pieces if p[2]]
    coloured[0][0], coloured[0][1] = 700, 520
    coloured[1][0], coloured[1][1] = 990 + 90 * 1, 180 + 90 * 1
    for x, y, v in pieces:
        if v:
            s.image(x, y, t[v])
    if bomb_state == 1:
        s.image_centred(1500, 600, 0.25, load("2-4a/アセット 6.png"))
    elif bomb_state == 2:
        s.image_centred(1500, 600, 0.25, load("Explosion.png"))
    else:
        cx, cy = 700, 520
        s.image_centred(cx - 40, cy + 100, 0.1, load("cursor.png"))
    return s


def result(score=5):
    s = Screen()
    s.image(0, 0, load("Scene/clear.png"))
    s.text(1450, 565, str(score), 0xFFFFFF, (GOTHIC, 100))
    s.text(425, 650, "press A", 0xFF0000, (GOTHIC, 100))
    return s


def credits():
    s = Screen()
    s.image(0, 0, load("Scene/end.png"))
    rows = ((80, "そざいていきょう", S240, 0xE1D000), (300, "BGM", BODY, 0xFF0000),
            (370, "ぴたぴたボックス　せいさくチーム", BODY, 0x0000F0),
            (430, "（プログラムで　つくった　オリジナルきょく）", BODY, 0x0000F0),
            (525, "SE", BODY, 0xFF0000), (595, "ぴたぴたボックス　せいさくチーム", BODY, 0x0000F0),
            (690, "がぞう", BODY, 0xFF0000), (755, "ぴたぴたボックス　せいさくチーム", BODY, 0x0000F0),
            (820, "（プログラムで　かいた　オリジナルの　え）", BODY, 0x0000F0),
            (930, "ぷれいしてくれてありがとう", S120, 0xFF0000))
    for y, t, f, col in rows:
        s.centred(y, t, col, f)
    return s


SCENES = {
    "title": title, "help1": lambda: help_page(1), "help2": lambda: help_page(2),
    "name_entry": name_entry, "ranking": ranking, "play": play,
    "play_bomb": lambda: play(6, 3, 12, 1), "play_explosion": lambda: play(7, 14, 40, 2),
    "result": result, "credits": credits,
}


def main(out):
    os.makedirs(out, exist_ok=True)
    shots = []
    for name, fn in SCENES.items():
        im = fn().im.convert("RGB")
        im.save(os.path.join(out, name + ".png"))
        shots.append(im)
    cols, sc = 2, 0.4
    w, h = int(1920 * sc), int(1080 * sc)
    rows = (len(shots) + cols - 1) // cols
    strips = block_strips()
    sheet = Image.new("RGB", (cols * w + (cols + 1) * 10, rows * h + (rows + 1) * 10 + strips.height + 10),
                      (40, 40, 40))
    for i, im in enumerate(shots):
        sheet.paste(im.resize((w, h), Image.LANCZOS), (10 + (i % cols) * (w + 10), 10 + (i // cols) * (h + 10)))
    sheet.paste(strips, (10, rows * (h + 10) + 10))
    sheet.save(os.path.join(out, "contact_sheet.png"))


def block_strips():
    """The block strip as each kind of colour vision sees it, full size and at the left panel's
    preview scale, one row per vision, with the closest pair's ΔE."""
    blocks = load("2-4a/block.png")
    pairs = {v: (d, a, b) for v, d, a, b in check_colours.closest_pairs(check_colours.tile_colours())}
    row_h = 100
    im = Image.new("RGBA", (1556, row_h * len(check_colours.VISIONS)), (255, 248, 236, 255))
    font = ImageFont.truetype(MARU, 22)
    d = ImageDraw.Draw(im)
    for i, (vision, cvd) in enumerate(check_colours.VISIONS):
        seen = check_colours.simulate_image(blocks, cvd)
        y = i * row_h + 5
        im.alpha_composite(seen, (0, y))
        small = seen.resize((432, 72), Image.LANCZOS)
        im.alpha_composite(small, (560, y + 9))
        dist, a, b = pairs[vision]
        d.text((1005, y + 32), f"{vision}: closest {a}/{b} ΔE {dist:.1f}", fill=(90, 52, 70), font=font)
    return im.convert("RGB")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/data-preview")
