#!/usr/bin/python3
"""Writes symbols-outlines.ttf beside this script: the captions' symbols (⏹ 🔧 🗑 📄 💾 🧩 📊)
as outlines, under the family name "Pressiva Symbols", for the Windows build.

Why: symbols.ttf keeps the symbols as colour pictures (CBDT), which only FreeType draws. Windows
draws text with GDI, which shows no pictures at all and leaves the glyphs empty, or with
DirectWrite, which colours only layered outlines (COLR). So this copy traces the same pictures
into outlines. Each glyph's own outline is the picture as it would print in one ink: its dark
parts inked, its light parts left as paper; GDI draws that in the caption's colour. COLR layers
of the picture's main colours go over it for a DirectWrite font engine, which draws them in
colour. Traced on a grid of half the pictures' pixels, the steps of the outlines stay below a
pixel at the captions' sizes.

Needs fontTools and Pillow (apt-get install python3-fonttools python3-pil) and the font
(apt-get install fonts-noto-color-emoji). The output is the same for the same input.
usage: assets/make_symbol_outlines.py [path/to/NotoColorEmoji.ttf]
"""

import io
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from PIL import Image

from make_symbol_font import CODE_POINTS, FAMILY, SOURCE

UNITS_PER_EM = 2048
# The pictures are traced on a grid of this many source pixels per cell: 68 × 64 cells for the
# 136 × 128 pictures, steps of a quarter pixel at 16 px and of half a pixel at 200 %.
CELL = 2
# Colours of a picture: the most frequent ones, each a layer; a pixel takes the nearest.
MAX_COLOURS = 6
# Share of a picture's opaque cells below which a colour is merged into its nearest neighbour.
MIN_COLOUR_SHARE = 0.02
# A cell is ink where the picture covers at least half of it.
OPAQUE = 128
# Luminance (0 to 255) from which a colour counts as paper, not ink, in the drawing for GDI.
LIGHT = 200


def source_pictures(path):
    """The PNG picture and metrics of each code point, and the strike's pixels per em."""
    font = TTFont(path)
    cmap = font.getBestCmap()
    strike = font["CBLC"].strikes[0]
    glyphs = font["CBDT"].strikeData[0]
    pictures = []
    for code_point in CODE_POINTS:
        glyph = glyphs[cmap[code_point]]
        glyph.decompile()
        picture = Image.open(io.BytesIO(glyph.imageData)).convert("RGBA")
        pictures.append((code_point, picture, glyph.metrics))
    return pictures, strike.bitmapSizeTable.ppemY


def cells_of(picture):
    """The picture on the tracing grid: a list of rows of RGBA tuples."""
    size = (picture.width // CELL, picture.height // CELL)
    small = picture.resize(size, Image.BOX)
    return [[small.getpixel((x, y)) for x in range(size[0])] for y in range(size[1])]


def colour_distance(a, b):
    return sum((p - q) ** 2 for p, q in zip(a[:3], b[:3]))


def palette_of(cells):
    """The picture's main colours (at most MAX_COLOURS), most frequent first, and each opaque
    cell's index into them (None where the cell is clear)."""
    opaque = [cell for row in cells for cell in row if cell[3] >= OPAQUE]
    strip = Image.new("RGB", (len(opaque), 1))
    strip.putdata([cell[:3] for cell in opaque])
    quantized = strip.quantize(MAX_COLOURS, method=Image.Quantize.MEDIANCUT)
    raw = quantized.getpalette()[: 3 * MAX_COLOURS]
    counts = sorted(quantized.getcolors(), reverse=True)
    colours = [tuple(raw[3 * index : 3 * index + 3]) for _, index in counts]
    shares = [count / len(opaque) for count, _ in counts]
    colours = [c for c, share in zip(colours, shares) if share >= MIN_COLOUR_SHARE] or colours[:1]

    def nearest(cell):
        return min(range(len(colours)), key=lambda i: colour_distance(cell, colours[i]))

    indices = [[nearest(cell) if cell[3] >= OPAQUE else None for cell in row] for row in cells]
    return colours, indices


def print_drawing(cells):
    """The cells that print dark on paper: opaque, and darker than LIGHT."""
    return [[cell[3] >= OPAQUE and luminance(cell) < LIGHT for cell in row] for row in cells]


def luminance(cell):
    red, green, blue = cell[:3]
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def trace(mask):
    """The outlines of a mask's cells as closed contours of grid points (x right, y down), with
    the ink to the right of the direction of travel: clockwise around ink, anticlockwise around
    holes, as TrueType wants them."""
    height, width = len(mask), len(mask[0])

    def ink(x, y):
        return 0 <= x < width and 0 <= y < height and mask[y][x]

    edges = {}  # start point -> list of end points
    for y in range(height):
        for x in range(width):
            if not ink(x, y):
                continue
            if not ink(x, y - 1):
                edges.setdefault((x, y), []).append((x + 1, y))
            if not ink(x + 1, y):
                edges.setdefault((x + 1, y), []).append((x + 1, y + 1))
            if not ink(x, y + 1):
                edges.setdefault((x + 1, y + 1), []).append((x, y + 1))
            if not ink(x - 1, y):
                edges.setdefault((x, y + 1), []).append((x, y))
    contours = []
    while edges:
        start = min(edges)
        contour = [start]
        point = start
        direction = None
        while True:
            ends = edges[point]
            # Where ink touches ink only at a corner, two edges leave the point: turning right
            # keeps to the cell just passed, so each contour goes round its own cells.
            end = ends[0]
            if len(ends) > 1 and direction is not None:
                right = (-direction[1], direction[0])
                end = next((e for e in ends if (e[0] - point[0], e[1] - point[1]) == right), end)
            ends.remove(end)
            if not ends:
                del edges[point]
            direction = (end[0] - point[0], end[1] - point[1])
            point = end
            if point == start:
                break
            contour.append(point)
        contours.append(corners_only(contour))
    return contours


def corners_only(contour):
    """The contour without the points in the middle of straight runs."""
    kept = []
    count = len(contour)
    for i, point in enumerate(contour):
        before, after = contour[i - 1], contour[(i + 1) % count]
        straight = (before[0] == point[0] == after[0]) or (before[1] == point[1] == after[1])
        if not straight:
            kept.append(point)
    return kept


def glyph_of(contours, to_units):
    pen = TTGlyphPen(None)
    for contour in contours:
        points = [to_units(point) for point in contour]
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def build(pictures, ppem):
    scale = UNITS_PER_EM / ppem  # font units per source pixel
    glyph_order = [".notdef"]
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    advances = {".notdef": (0, 0)}
    cmap = {}
    layers = {}
    palette = []
    ascent = descent = 0
    for code_point, picture, metrics in pictures:
        cells = cells_of(picture)

        def to_units(point, metrics=metrics):
            x, y = point
            return (
                round((metrics.BearingX + x * CELL) * scale),
                round((metrics.BearingY - y * CELL) * scale),
            )

        name = "u%04X" % code_point
        colours, indices = palette_of(cells)
        glyphs[name] = glyph_of(trace(print_drawing(cells)), to_units)
        glyph_order.append(name)
        # Layer i covers the cells of colours i and after, so that each colour lies on the
        # one before it and no seam opens between neighbouring colours.
        layers[name] = []
        for index, colour in enumerate(colours):
            layer_name = "%s.c%d" % (name, index)
            mask = [[i is not None and i >= index for i in row] for row in indices]
            glyphs[layer_name] = glyph_of(trace(mask), to_units)
            glyph_order.append(layer_name)
            advances[layer_name] = (round(metrics.Advance * scale), 0)
            if colour not in palette:
                palette.append(colour)
            layers[name].append((layer_name, palette.index(colour)))
        advances[name] = (round(metrics.Advance * scale), 0)
        cmap[code_point] = name
        ascent = max(ascent, round(metrics.BearingY * scale))
        descent = min(descent, round((metrics.BearingY - metrics.height) * scale))

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(
        {name: (advance, glyphs[name].xMin if glyphs[name].numberOfContours else 0)
         for name, (advance, _) in advances.items()}
    )
    builder.setupHorizontalHeader(ascent=ascent, descent=descent)
    builder.setupNameTable(
        {
            "familyName": FAMILY,
            "styleName": "Regular",
            "uniqueFontIdentifier": FAMILY,
            "fullName": FAMILY,
            "psName": FAMILY.replace(" ", "") + "-Regular",
            "copyright": source_name(0),
            "licenseDescription": source_name(13),
            "licenseInfoURL": source_name(14),
        }
    )
    builder.setupOS2(
        sTypoAscender=ascent,
        sTypoDescender=descent,
        sTypoLineGap=0,
        usWinAscent=ascent,
        usWinDescent=-descent,
        # Bit 57: characters beyond the Basic Multilingual Plane.
        ulUnicodeRange2=1 << (57 - 32),
        achVendID="PRSV",
    )
    builder.setupPost()
    builder.setupCOLR(layers, version=0)
    builder.setupCPAL([[tuple(c / 255 for c in colour) + (1.0,) for colour in palette]])
    builder.font["head"].created = builder.font["head"].modified = 0
    builder.font.recalcTimestamp = False
    return builder.font


_source_font = None


def source_name(name_id):
    record = _source_font["name"].getName(name_id, 3, 1, 0x409)
    return record.toUnicode() if record else ""


def main():
    global _source_font
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    _source_font = TTFont(source)
    pictures, ppem = source_pictures(source)
    font = build(pictures, ppem)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "symbols-outlines.ttf")
    font.save(out)
    print(out, os.path.getsize(out), "bytes")


if __name__ == "__main__":
    main()
