"""Looks at the pictures the print checks make: bitmap files and rendered PDF pages.

    picture.py header FILE.bmp              width height bits offBits colourTableEntries
    picture.py same A.bmp B.bmp [X Y]       A equals the part of B at (X, Y), pixel for pixel
    picture.py colours FILE.bmp R,G,B ...   for each colour: count and bounding box (x0 y0 x1 y1)
    picture.py palette FILE.bmp             distinct colours of the colour table, then the
                                            first and last entries
    picture.py page PAGE.png FILE.bmp LEFT TOP SCALE [YSCALE]
                                            the rendered page shows FILE.bmp at SCALE (image
                                            pixels per bitmap pixel across; YSCALE down,
                                            default the same) with its top-left corner at
                                            (LEFT, TOP), on white paper all around
Exit status 1 with a message when a check fails. Pixels are read through PIL; headers and
colour tables straight from the file.
"""
import struct
import sys

from PIL import Image


def rgb(path):
    return Image.open(path).convert("RGB")


def header(path):
    with open(path, "rb") as f:
        data = f.read(54)
    kind, size, _, _, off = struct.unpack("<2sIHHI", data[:14])
    (hsize, width, height, planes, bits, compression, image, _, _, used, _) = struct.unpack(
        "<IiiHHIIiiII", data[14:54])
    entries = used if used else (1 << bits if bits <= 8 else 0)
    print(width, height, bits, off, entries)


def same(a, b, x=0, y=0):
    pa, pb = rgb(a), rgb(b)
    part = pb.crop((x, y, x + pa.width, y + pa.height))
    if part.size != pa.size or list(part.getdata()) != list(pa.getdata()):
        diff = sum(1 for p, q in zip(part.getdata(), pa.getdata()) if p != q)
        sys.exit(f"{a} is not the part of {b} at {x},{y}: {diff} pixels differ")


def colours(path, *wanted):
    im = rgb(path)
    px = im.load()
    for colour in wanted:
        want = tuple(int(v) for v in colour.split(","))
        xs, ys, n = [], [], 0
        for yy in range(im.height):
            for xx in range(im.width):
                if px[xx, yy] == want:
                    n += 1
                    xs.append(xx)
                    ys.append(yy)
        box = f"{min(xs)} {min(ys)} {max(xs) + 1} {max(ys) + 1}" if n else "- - - -"
        print(n, box)


def palette(path):
    with open(path, "rb") as f:
        data = f.read()
    off = struct.unpack("<I", data[10:14])[0]
    table = data[54:off]
    entries = [tuple(table[i:i + 3][::-1]) for i in range(0, len(table), 4)]
    print(len(set(entries)), entries[0], entries[-1])


def page(png, bmp, left, top, scale, yscale=None):
    left, top, sx = int(left), int(top), int(scale)
    sy = int(yscale) if yscale is not None else sx
    pg, pic = rgb(png), rgb(bmp)
    pp, ip = pg.load(), pic.load()
    # Every screen pixel, sampled in the middle of the printer pixels that stand for it.
    bad = 0
    for y in range(pic.height):
        for x in range(pic.width):
            if pp[left + x * sx + sx // 2, top + y * sy + sy // 2] != ip[x, y]:
                bad += 1
    if bad:
        sys.exit(f"{bad} of {pic.width * pic.height} pixels of {bmp} differ on {png}")
    # Paper around the picture stays white.
    right, bottom = left + pic.width * sx, top + pic.height * sy
    for (x, y) in [(left - 3, top + 5), (right + 2, top + 5), (left + 5, top - 3), (left + 5, bottom + 2),
                   (1, 1), (pg.width - 2, pg.height - 2)]:
        if pp[x, y] != (255, 255, 255):
            sys.exit(f"{png} is not white at {x},{y} (the picture should lie in {left},{top}-{right},{bottom})")


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"header": header, "same": lambda a, b, x=0, y=0: same(a, b, int(x), int(y)), "colours": colours,
     "palette": palette, "page": page}[command](*args)
