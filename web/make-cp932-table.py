#!/usr/bin/python3
"""Writes kit/text/cp932_table.cpp from this machine's glibc iconv (CP932).

The browser build's C library has no code page 932, so it carries glibc's
mapping as a table; the native tests compare the two for every code.
"""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]


def convert(cd, data):
    """Output bytes, or None unless every input byte converted."""
    libc.iconv(cd, None, None, None, None)
    inbuf = ctypes.create_string_buffer(data, len(data))
    outbuf = ctypes.create_string_buffer(64)
    inp = ctypes.c_char_p(ctypes.addressof(inbuf))
    outp = ctypes.c_char_p(ctypes.addressof(outbuf))
    inleft = ctypes.c_size_t(len(data))
    outleft = ctypes.c_size_t(64)
    rc = libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft))
    if rc == ctypes.c_size_t(-1).value or inleft.value:
        return None
    return outbuf.raw[:64 - outleft.value]


decoder = libc.iconv_open(b"UTF-32LE", b"CP932")
encoder = libc.iconv_open(b"CP932", b"UTF-32LE")


def decode(data):
    out = convert(decoder, data)
    if out is None or len(out) != 4:
        return None
    return int.from_bytes(out, "little")


single = []
leads = []
for b in range(256):
    cp = decode(bytes([b]))
    single.append(cp if cp is not None else 0xFFFF)
    if cp is None and any(decode(bytes([b, t])) is not None for t in range(0x40, 0x100)):
        leads.append(b)
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFC
assert all(decode(bytes([l, t])) is None for l in leads for t in list(range(0x40)) + list(range(0xFD, 0x100)))
rows = [[decode(bytes([l, t])) or 0 for t in range(FIRST_TRAIL, LAST_TRAIL + 1)] for l in leads]

encode = []
for cp in range(0x80, 0x10000):
    if 0xD800 <= cp < 0xE000:
        continue
    out = convert(encoder, cp.to_bytes(4, "little"))
    if out:
        encode.append((cp, int.from_bytes(out, "big")))

w = sys.stdout.write
w("// Code page 932 as glibc's iconv maps it; written by web/make-cp932-table.py.\n")
w('#include "kit/text/cp932_table.h"\n\nnamespace kit::cp932 {\n\n')
w("const uint16_t kSingleByte[256] = {\n")
for i in range(0, 256, 16):
    w("    " + ", ".join("0x%04X" % v for v in single[i:i + 16]) + ",\n")
w("};\n\n")
w("const uint8_t kLeadBytes[%d] = {" % len(leads) + ", ".join("0x%02X" % l for l in leads) + "};\n\n")
w("const uint16_t kDoubleByte[%d][%d] = {\n" % (len(leads), LAST_TRAIL - FIRST_TRAIL + 1))
for row in rows:
    w("    {")
    for i in range(0, len(row), 16):
        w(("\n        " if i else "") + ", ".join("0x%04X" % v for v in row[i:i + 16]) + ",")
    w("},\n")
w("};\n\n")
w("const Encoding kEncodings[%d] = {\n" % len(encode))
for i in range(0, len(encode), 6):
    w("    " + " ".join("{0x%04X, 0x%04X}," % e for e in encode[i:i + 6]) + "\n")
w("};\n\n}  // namespace kit::cp932\n")
sys.stderr.write("%d lead bytes, %d encodings\n" % (len(leads), len(encode)))
