#!/usr/bin/python3
"""Writes symbols.ttf beside this script: the colour pictures of the few symbols that the
window's captions use (⏹ 🔧 🗑 📄 💾 🧩 📊), taken from Noto Color Emoji and stored at a
smaller size under the family name "Pressiva Symbols".

Why: the full emoji font keeps its pictures as 136 × 128 PNGs; drawing a caption decodes them
again and again (for the advance, for the picture, once per font size), which made up about a
quarter of the work before the window's first frame. A 48 px copy of the same pictures decodes
in a fraction of that and still downscales to every caption size up to 200 % scaling. The
window asks for this family before the emoji font, so any other symbol still comes from there.

Needs fontTools and Pillow (apt-get install python3-fonttools python3-pil) and the font
(apt-get install fonts-noto-color-emoji). The output is the same for the same input.
usage: assets/make_symbol_font.py [path/to/NotoColorEmoji.ttf]
"""

import io
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from PIL import Image

SOURCE = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
FAMILY = "Pressiva Symbols"
# ⏹ 🔧 🗑 📄 💾 🧩 📊: the symbols of the captions that the text fonts lack.
CODE_POINTS = [0x23F9, 0x1F527, 0x1F5D1, 0x1F4C4, 0x1F4BE, 0x1F9E9, 0x1F4CA]
# Pixels per em of the stored pictures: enough for the largest caption (11 pt) at 200 %.
TARGET_PPEM = 48


def scaled(value, factor):
    return int(round(value * factor))


def subset_font(source):
    options = subset.Options()
    options.layout_features = []  # no ligatures or variants: single code points only
    # The copyright and licence records (0, 13, 14) stay: the copy remains under the SIL Open
    # Font License of its source.
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.notdef_outline = True
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CODE_POINTS)
    subsetter.subset(font)
    return font


def shrink_strike(font):
    strike = font["CBLC"].strikes[0].bitmapSizeTable
    factor = TARGET_PPEM / strike.ppemX
    for metrics in (strike.hori, strike.vert):
        for name in ("ascender", "descender", "widthMax", "maxBeforeBL", "minAfterBL"):
            setattr(metrics, name, scaled(getattr(metrics, name), factor))
    strike.ppemX = strike.ppemY = TARGET_PPEM
    for glyph in font["CBDT"].strikeData[0].values():
        glyph.decompile()
        picture = Image.open(io.BytesIO(glyph.imageData)).convert("RGBA")
        size = (scaled(picture.width, factor), scaled(picture.height, factor))
        picture = picture.resize(size, Image.LANCZOS)
        out = io.BytesIO()
        # A palette image, as in the source font: rows that need no unfiltering decode several
        # times faster than filtered true-colour rows.
        picture = picture.quantize(256, method=Image.Quantize.FASTOCTREE)
        picture.save(out, format="PNG", optimize=True)
        glyph.imageData = out.getvalue()
        metrics = glyph.metrics
        metrics.width, metrics.height = size
        metrics.BearingX = scaled(metrics.BearingX, factor)
        metrics.BearingY = scaled(metrics.BearingY, factor)
        metrics.Advance = scaled(metrics.Advance, factor)


def rename(font):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17):
            names.removeNames(nameID=record.nameID)
    names.setName(FAMILY, 1, 3, 1, 0x409)
    names.setName("Regular", 2, 3, 1, 0x409)
    names.setName(FAMILY, 3, 3, 1, 0x409)
    names.setName(FAMILY, 4, 3, 1, 0x409)
    names.setName(FAMILY.replace(" ", "") + "-Regular", 6, 3, 1, 0x409)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    font = subset_font(source)
    shrink_strike(font)
    rename(font)
    font["head"].created = font["head"].modified = 0  # the same bytes on every run
    font.recalcTimestamp = False
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "symbols.ttf")
    font.save(out)
    print(out, os.path.getsize(out), "bytes")


if __name__ == "__main__":
    main()
