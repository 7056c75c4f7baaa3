"""Small drawing kit for the game's pictures.

Everything is drawn supersampled into a premultiplied float canvas and box-filtered
down at the end, so every edge is anti-aliased. Shapes are PIL masks; colours are
painted through them with numpy.
"""
import math

import numpy as np
from scipy import ndimage
from PIL import Image, ImageDraw, ImageFilter, ImageFont

MARU_FONT = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    a, b = hex_rgb(a) if isinstance(a, str) else a, hex_rgb(b) if isinstance(b, str) else b
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rgb(c):
    return hex_rgb(c) if isinstance(c, str) else tuple(c)


class Canvas:
    """A premultiplied RGBA canvas of w x h final pixels, drawn at ss times that size."""

    def __init__(self, w, h, ss=4, background=None):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        self.px = np.zeros((self.H, self.W, 4), np.float32)
        if background is not None:
            self.px[..., :3] = rgb(background)
            self.px[..., 3] = 1.0

    # -- coordinates are given in final pixels and scaled here
    def s(self, v):
        return v * self.ss

    def mask(self):
        return Image.new("L", (self.W, self.H), 0)

    def draw(self, m):
        return ImageDraw.Draw(m)

    # -- mask makers (final-pixel coordinates)
    def ellipse(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        m = self.mask()
        s = self.ss
        self.draw(m).ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=255)
        return m

    def rrect(self, x0, y0, x1, y1, r):
        m = self.mask()
        s = self.ss
        self.draw(m).rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=r * s, fill=255)
        return m

    def polygon(self, pts):
        m = self.mask()
        self.draw(m).polygon([(x * self.ss, y * self.ss) for x, y in pts], fill=255)
        return m

    def line(self, pts, width, round_caps=True):
        m = self.mask()
        d = self.draw(m)
        sp = [(x * self.ss, y * self.ss) for x, y in pts]
        w = width * self.ss
        d.line(sp, fill=255, width=int(round(w)), joint="curve")
        if round_caps:
            for x, y in sp:
                d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=255)
        return m

    def text(self, x, y, text, size, font=MARU_FONT, anchor="la", stroke=0):
        m = self.mask()
        f = ImageFont.truetype(font, int(size * self.ss))
        self.draw(m).text((x * self.ss, y * self.ss), text, font=f, fill=255, anchor=anchor,
                          stroke_width=int(stroke * self.ss), stroke_fill=255)
        return m

    # -- mask operations
    @staticmethod
    def arr(m):
        return np.asarray(m, np.float32) / 255.0

    def blur(self, m, radius):
        return m.filter(ImageFilter.GaussianBlur(radius * self.ss))

    def grow(self, m, amount):
        """Dilates a mask by amount final pixels, with an anti-aliased edge."""
        if amount <= 0:
            return m
        bbox = m.getbbox()
        if bbox is None:
            return m
        pad = int(amount * self.ss) + 4
        x0, y0 = max(0, bbox[0] - pad), max(0, bbox[1] - pad)
        x1, y1 = min(self.W, bbox[2] + pad), min(self.H, bbox[3] + pad)
        inside = np.asarray(m.crop((x0, y0, x1, y1))) >= 128
        dist = ndimage.distance_transform_edt(~inside)
        a = np.clip(amount * self.ss - dist + 0.5, 0, 1)
        out = Image.new("L", (self.W, self.H), 0)
        out.paste(Image.fromarray((a * 255 + 0.5).astype(np.uint8), "L"), (x0, y0))
        return out

    def shift(self, m, dx, dy):
        return m.transform(m.size, Image.AFFINE, (1, 0, -dx * self.ss, 0, 1, -dy * self.ss))

    # -- colour sources
    def vgrad(self, top, bottom, y0=0, y1=None):
        y1 = self.h if y1 is None else y1
        ys = (np.arange(self.H, dtype=np.float32) / self.ss - y0) / max(1e-6, (y1 - y0))
        t = np.clip(ys, 0, 1)[:, None, None]
        a, b = np.array(rgb(top), np.float32), np.array(rgb(bottom), np.float32)
        return np.broadcast_to(a + (b - a) * t, (self.H, self.W, 3))

    def rgrad(self, cx, cy, r, inner, outer):
        ys, xs = np.mgrid[0:self.H, 0:self.W].astype(np.float32)
        d = np.sqrt((xs / self.ss - cx) ** 2 + (ys / self.ss - cy) ** 2) / r
        t = np.clip(d, 0, 1)[..., None]
        a, b = np.array(rgb(inner), np.float32), np.array(rgb(outer), np.float32)
        return a + (b - a) * t

    # -- painting
    def paint(self, m, colour, opacity=1.0):
        """Paints colour (RGB tuple/hex or HxWx3 array) through mask m, 'over' the canvas."""
        if isinstance(m, np.ndarray):
            bbox = (0, 0, self.W, self.H)
            a = m
        else:
            bbox = m.getbbox()
            if bbox is None:
                return
            a = self.arr(m.crop(bbox))
        x0, y0, x1, y1 = bbox
        a = a * opacity
        if isinstance(colour, np.ndarray):
            c = colour[y0:y1, x0:x1]
        else:
            c = np.array(rgb(colour), np.float32)
        a3 = a[..., None]
        region = self.px[y0:y1, x0:x1]
        region[..., :3] = c * a3 + region[..., :3] * (1 - a3)
        region[..., 3] = a + region[..., 3] * (1 - a)

    def shadow(self, m, dx=0, dy=4, blur=6, colour=(0.25, 0.15, 0.3), opacity=0.35):
        sm = self.blur(self.shift(m, dx, dy), blur)
        self.paint(sm, colour, opacity)

    def shape(self, m, fill, outline=None, width=0, shadow=None):
        """A filled shape with an optional outline ring of width final pixels outside it."""
        outer = self.grow(m, width) if outline and width else m
        if shadow:
            self.shadow(outer, **shadow)
        if outline and width:
            self.paint(outer, outline)
        self.paint(m, fill)

    # -- output
    def image(self):
        s = self.ss
        p = self.px.reshape(self.h, s, self.w, s, 4).mean(axis=(1, 3))
        a = p[..., 3:4]
        rgbv = np.where(a > 1e-6, p[..., :3] / np.maximum(a, 1e-6), 0)
        out = np.concatenate([rgbv, a], axis=2)
        return Image.fromarray(np.clip(out * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")

    def save(self, path, opaque=False):
        im = self.image()
        if opaque:
            im = im.convert("RGB")
        else:
            # fully transparent pixels carry no colour: keeps the file small and clean
            arr = np.array(im)
            arr[arr[..., 3] == 0, :3] = 0
            im = Image.fromarray(arr, "RGBA")
        im.save(path, optimize=True)
        return im


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
