#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

Small SVG documents and the examples; damaged DR2D and IFF files made by hand, the kinds a
file written by the tool never holds; and DR2D files saved by the project's own tool from
the SVG seeds (with a built drawdt: fuzz/make_corpus.py [path/to/drawdt], by default
build/drawdt)."""
import glob
import os
import struct
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.abspath(__file__))


def chunk(cid, data):
    pad = b"\0" if len(data) & 1 else b""
    return cid + struct.pack(">I", len(data)) + data + pad


def group(gid, gtype, body, size=None):
    return gid + struct.pack(">I", len(body) + 4 if size is None else size) + gtype + body


def floats(*v):
    return struct.pack(">%df" % len(v), *v)


def poly(entries, count=None):
    """Entries: ("m",) indicator 2, ("c",) indicator 1, (x, y) a point."""
    out = b""
    for e in entries:
        if e == "m":
            out += struct.pack(">II", 0xFFFFFFFF, 2)
        elif e == "c":
            out += struct.pack(">II", 0xFFFFFFFF, 1)
        else:
            out += floats(*e)
    return struct.pack(">H", len(entries) if count is None else count) + out


def attr(fill_type, fill, dash, edge, thick=1.0):
    return struct.pack(">BBBBHHHf", fill_type, 0, dash, 0, fill, edge, 0, thick)


def dr2d(*chunks, size=None):
    return group(b"FORM", b"DR2D", b"".join(chunks), size)


HEAD = chunk(b"DRHD", floats(0, 0, 100, 80)) + chunk(b"CMAP", bytes([255, 0, 0, 0, 128, 255, 20, 30, 40]))
SQUARE = chunk(b"ATTR", attr(1, 0, 1, 2)) + chunk(b"CPLY", poly(["m", (10, 10), (90, 10), (90, 70), (10, 70)]))
CURVE = chunk(b"ATTR", attr(0, 0, 1, 1)) + chunk(b"OPLY", poly(["m", (5, 5), "c", (5, 5), (30, 0), (60, 90), (95, 75)]))

dr2d_seeds = {
    "small.dr2d": dr2d(HEAD, SQUARE, CURVE),
    "header-chunks.dr2d": dr2d(chunk(b"NAME", b"seed\0"), chunk(b"ANNO", b"hand made\0"), HEAD,
                               chunk(b"DASH", struct.pack(">HH", 1, 0)), SQUARE),
    # NumPoints far beyond the chunk: once thousands of points at the origin per chunk.
    "amplifying-polygons.dr2d": dr2d(HEAD, *[chunk(b"CPLY", b"\xff\xff")] * 2000),
    "numpoints-beyond-data.dr2d": dr2d(HEAD, chunk(b"OPLY", poly([(1, 1), (2, 2)], 9)),
                                       chunk(b"CPLY", poly(["c", (1, 1), (2, 2)], 5))),
    "form-size-ffffffff.dr2d": dr2d(HEAD, SQUARE, size=0xFFFFFFFF),
    "form-size-13-too-long.dr2d": dr2d(HEAD, SQUARE, size=len(HEAD + SQUARE) + 4 + 13),
    "cut-inside-polygon.dr2d": dr2d(HEAD, SQUARE, CURVE)[:-21],
    # Cut inside a chunk the reader passes over, and inside a chunk header.
    "cut-inside-skipped-chunk.dr2d": dr2d(HEAD, SQUARE, chunk(b"ANNO", b"x" * 40))[:-10],
    "cut-inside-chunk-header.dr2d": dr2d(HEAD, SQUARE, CURVE)[:12 + len(HEAD + SQUARE) + 5],
    "short-chunks.dr2d": dr2d(chunk(b"DRHD", floats(1, 2)), chunk(b"CMAP", b"\x10"),
                              chunk(b"ATTR", b"\x01\x00\x01"), chunk(b"CPLY", b"\x00"), chunk(b"OPLY", b"")),
    "attr-before-cmap.dr2d": dr2d(chunk(b"ATTR", attr(1, 0, 1, 0)), HEAD, SQUARE),
    "odd-attrs.dr2d": dr2d(HEAD, chunk(b"ATTR", attr(7, 0xFFFF, 1, 0xFFFF, float("nan"))),
                           chunk(b"ATTR", attr(2, 3, 0, 0, -1.0)), chunk(b"OPLY", poly([(1e30, -1e30), (float("inf"), 0)]))),
    "odd-indicators.dr2d": dr2d(HEAD, chunk(b"OPLY", struct.pack(">H", 4) + struct.pack(">II", 0xFFFFFFFF, 7)
                                            + floats(1, 1) + struct.pack(">II", 0xFFFFFFFF, 2))),
    "cmap-claims-much.dr2d": dr2d(chunk(b"CMAP", b"\x01\x02\x03")[:4] + struct.pack(">I", 0x7FFFFFF0) + b"\x01\x02\x03"),
    "reversed-bounds.dr2d": dr2d(chunk(b"DRHD", floats(100, 80, 0, 0)), SQUARE),
    "huge-bounds.dr2d": dr2d(chunk(b"DRHD", floats(-3e38, -3e38, 3e38, 3e38)), SQUARE, CURVE),
    "in-a-list.dr2d": group(b"LIST", b"DR2D", group(b"PROP", b"DR2D", HEAD) + dr2d(SQUARE)),
}

svg_seeds = {
    "shapes.svg": b"""<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
<rect x="5" y="5" width="50" height="30" fill="#f00" stroke="#00f"/>
<circle cx="100" cy="50" r="20" fill="none" stroke="green"/>
<ellipse cx="150" cy="50" rx="30" ry="10" fill="yellow"/>
<line x1="0" y1="0" x2="200" y2="100" stroke="black"/>
<polyline points="10,90 30,70 50,90" fill="none" stroke="purple"/>
<polygon points="160,90 180,70 200,90" fill="teal"/>
<text x="5" y="95">text</text></svg>""",
    "paths.svg": b"""<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 60 60">
<path d="M10 10 L20 10 L20 20 Z M30 30 l10 0 l0 10 z" fill="#123456" stroke="#654321"/>
<path d="M1 2 C3 4 5 6 7 8 S 9 10 11 12 Q 13 14 15 16 T 17 18 A 5 5 0 0 1 25 25" fill="none" stroke="red"/>
<path d="M0 50 H 60 V 0 h -5 v 5" fill="none" stroke="blue"/></svg>""",
    "groups.svg": b"""<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<g transform="translate(10 10) rotate(30) scale(0.5 2)" fill="orange" stroke="black">
<g transform="matrix(1 0 0 1 5 5) skewX(10)"><rect width="20" height="20"/></g>
<rect width="10" height="10" fill="none"/></g>
<defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs>
<rect x="50" y="50" width="40" height="40" fill="url(#g)"/></svg>""",
    "no-size.svg": b"""<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0 L10 10"/></svg>""",
    "empty.svg": b"""<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>""",
    "broken-path.svg": b"""<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
<path d="M 1 1 L 2 C 3 Z z m L 1e40 -1e40 Q" fill="#abc"/></svg>""",
    # References that loop, directly, through a group, and through a marker.
    "use-loops.svg": b"""<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="50" height="50">
<use id="self" xlink:href="#self"/><g id="a"><use xlink:href="#b"/></g><g id="b"><use xlink:href="#a"/><rect width="5" height="5"/></g>
<marker id="m"><path d="M0 0L3 3" marker-end="url(#m)" stroke="red"/></marker>
<path d="M1 1L9 9L20 2" stroke="blue" marker-start="url(#m)" marker-mid="url(#m)" marker-end="url(#m)"/></svg>""",
    # Each level uses the one below twice: two to the power of the depth, far past any budget.
    "deep-use-chain.svg": (b'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="50" height="50">'
                           b'<defs><rect id="u0" width="1" height="1" stroke="red" stroke-dasharray="0.01"/>'
                           + b"".join(b'<g id="u%d"><use xlink:href="#u%d"/><use xlink:href="#u%d" x="1"/></g>' % (i, i - 1, i - 1)
                                      for i in range(1, 40))
                           + b'</defs><use xlink:href="#u39"/></svg>'),
    # A large style sheet of many rules and long selectors over a few elements.
    "big-sheet.svg": (b'<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50"><style>'
                      + b"".join(b"g > g ~ rect.c%d[id], * * * .k%d:first-child { fill: #%06x !important; stroke-width: %d }\n"
                                 % (i, i, i * 2654435761 % 0xFFFFFF, i % 7) for i in range(3000))
                      + b'</style><g><g/><rect class="c5 k9" id="r" width="10" height="10" stroke="black"'
                        b' stroke-dasharray="1 2 3" stroke-linecap="round" stroke-linejoin="bevel"/></g></svg>'),
    "strokes.svg": b"""<svg xmlns="http://www.w3.org/2000/svg" width="100" height="60">
<marker id="m" viewBox="0 0 10 10" refX="5" refY="5" markerWidth="4" markerHeight="4" orient="auto-start-reverse">
<path d="M0 0L10 5L0 10z"/></marker>
<path d="M5 5 C 20 40 40 -20 60 30 A 10 20 30 1 0 90 50 z" fill="none" stroke="green" stroke-width="3"
 stroke-dasharray="4 1 0.5" stroke-dashoffset="-7" stroke-linecap="square" stroke-linejoin="round"
 stroke-miterlimit="1.5" marker="url(#m)" pathLength="10" vector-effect="non-scaling-stroke"/></svg>""",
}

iff_seeds = {
    "cat-list-prop.iff": group(b"CAT ", b"    ", group(b"LIST", b"ILBM", group(b"PROP", b"ILBM", chunk(b"BMHD", b"abcdefgh"))
                                                     + group(b"FORM", b"ILBM", chunk(b"BODY", b"odd"))) + dr2d(SQUARE)),
    "odd-sizes.iff": group(b"FORM", b"TEST", chunk(b"ODD1", b"x") + chunk(b"ODD3", b"xyz") + chunk(b"EVEN", b"ab")),
    "nested-forms.iff": group(b"FORM", b"OUTR", group(b"FORM", b"INNR", group(b"FORM", b"DEEP", chunk(b"DATA", b"1234")))),
    "size-past-end.iff": group(b"FORM", b"TEST", chunk(b"DATA", b"12345678"))[:-4],
    "chunk-past-group.iff": group(b"FORM", b"TEST", b"DATA" + struct.pack(">I", 100) + b"1234"),
    "bad-ids.iff": group(b"FORM", b"TEST", b"\x01BAD" + struct.pack(">I", 2) + b"xy"),
    "not-iff.iff": b"NOTANIFFFILE",
    "empty.iff": b"",
}


def write(target, seeds):
    d = os.path.join(top, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


for example in glob.glob(os.path.join(top, "..", "examples", "*.svg")):
    with open(example, "rb") as f:
        svg_seeds[os.path.basename(example)] = f.read()

# Files the tool writes: every SVG seed that loads, saved as DR2D at its own size and small.
drawdt = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "..", "build", "drawdt")
if os.access(drawdt, os.X_OK):
    with tempfile.TemporaryDirectory() as tmp:
        for name, data in svg_seeds.items():
            src = os.path.join(tmp, name)
            with open(src, "wb") as f:
                f.write(data)
            for suffix, size in (("", []), ("-64x48", ["--size", "64x48"])):
                out = os.path.join(tmp, name.replace(".svg", suffix + ".dr2d"))
                if subprocess.run([drawdt, "convert", src, "-o", out] + size, capture_output=True).returncode == 0:
                    with open(out, "rb") as f:
                        dr2d_seeds["saved-" + os.path.basename(out)] = f.read()
else:
    print("no drawdt at %s: the seeds it would write are left out" % drawdt, file=sys.stderr)

write("dr2d", dr2d_seeds)
write("svg", svg_seeds)
write("iff", {**iff_seeds, **{k.replace(".dr2d", ".iff"): v for k, v in dr2d_seeds.items()
                              if k in ("small.dr2d", "form-size-ffffffff.dr2d", "cut-inside-polygon.dr2d", "in-a-list.dr2d")}})
