#!/usr/bin/env python3
"""Reads a PNG image with nothing but zlib, for the drawing tests of the tools.

  pngpixels.py size FILE                 prints "WIDTH HEIGHT"
  pngpixels.py near FILE RRGGBB TOL R X Y [X Y ...]
        exits 0 when, for every point (X, Y) in pixels from the top left,
        some pixel within R pixels has the colour RRGGBB (hex) within TOL
        in each channel; otherwise prints the colours found there, exits 1.

8-bit grey, RGB, palette, grey+alpha and RGBA images without interlacing,
which is what Ghostscript writes for GMT.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG image")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace:
        sys.exit(f"{path}: only 8-bit, non-interlaced images are read here")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line

    def pixel(x, y):
        px = rows[y][x * channels:(x + 1) * channels]
        if ctype == 3:
            return palette[px[0]]
        if ctype in (0, 4):
            return (px[0],) * 3
        return tuple(px[:3])

    return width, height, pixel


def main(argv):
    if len(argv) == 3 and argv[1] == "size":
        width, height, _ = read_png(argv[2])
        print(width, height)
        return 0
    if len(argv) >= 8 and argv[1] == "near" and len(argv) % 2 == 0:
        width, height, pixel = read_png(argv[2])
        want = tuple(int(argv[3][i:i + 2], 16) for i in (0, 2, 4))
        tol, radius = int(argv[4]), int(argv[5])
        ok = True
        for k in range(6, len(argv), 2):
            x0, y0 = round(float(argv[k])), round(float(argv[k + 1]))
            seen = set()
            for y in range(max(0, y0 - radius), min(height, y0 + radius + 1)):
                for x in range(max(0, x0 - radius), min(width, x0 + radius + 1)):
                    seen.add(pixel(x, y))
            if not any(all(abs(c - w) <= tol for c, w in zip(col, want)) for col in seen):
                print(f"no #{argv[3]} near ({x0}, {y0}); colours there: "
                      + " ".join("#%02x%02x%02x" % c for c in sorted(seen)[:12]))
                ok = False
        return 0 if ok else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
