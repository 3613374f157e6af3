#!/usr/bin/python3
"""Writes symbols.ttf beside this script: the colour pictures of the few symbols that the
window's captions use (⏹ 🔧 🗑 📄 💾 🧩 📊), taken from Noto Color Emoji and stored at a
few smaller sizes under the family name "Pressiva Symbols".

Why: the full emoji font keeps its pictures as 136 × 128 PNGs; drawing a caption decodes them
again and again (for the advance, for the picture, once per font size), which made up about a
quarter of the work before the window's first frame. Qt draws a colour symbol from the smallest
stored size that is not smaller than the caption's, so copies at 16, 24, 32 and 48 px decode
in a fraction of that time at 100 %, 150 % and 200 % scaling and still downscale sharply. The
window asks for this family before the emoji font, so any other symbol still comes from there.

Needs fontTools and Pillow (apt-get install python3-fonttools python3-pil) and the font
(apt-get install fonts-noto-color-emoji). The output is the same for the same input.
usage: assets/make_symbol_font.py [path/to/NotoColorEmoji.ttf]
"""

import copy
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
# Pixels per em of the stored pictures. The captions are 10 to 12 pt (13 to 16 px at 100 %); the
# largest copy serves anything above 32 px.
TARGET_PPEMS = [16, 24, 32, 48]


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


def shrunk_strike(source_strike, source_glyphs, ppem):
    """A copy of a strike and its pictures at ppem pixels per em."""
    strike = copy.copy(source_strike)
    strike.bitmapSizeTable = copy.deepcopy(source_strike.bitmapSizeTable)
    strike.indexSubTables = []
    for index in source_strike.indexSubTables:
        index = copy.copy(index)
        index.names = list(index.names)
        strike.indexSubTables.append(index)
    sizes = strike.bitmapSizeTable
    factor = ppem / sizes.ppemX
    for metrics in (sizes.hori, sizes.vert):
        for name in ("ascender", "descender", "widthMax", "maxBeforeBL", "minAfterBL"):
            setattr(metrics, name, scaled(getattr(metrics, name), factor))
    sizes.ppemX = sizes.ppemY = ppem
    glyphs = {}
    for name, source in source_glyphs.items():
        source.decompile()
        glyph = copy.copy(source)
        glyph.metrics = copy.deepcopy(source.metrics)
        picture = Image.open(io.BytesIO(source.imageData)).convert("RGBA")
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
        glyphs[name] = glyph
    return strike, glyphs


def shrink_strikes(font):
    """Replaces the source's single strike with copies at TARGET_PPEMS."""
    source_strike = font["CBLC"].strikes[0]
    source_glyphs = font["CBDT"].strikeData[0]
    strikes = [shrunk_strike(source_strike, source_glyphs, ppem) for ppem in TARGET_PPEMS]
    font["CBLC"].strikes = [strike for strike, _ in strikes]
    font["CBDT"].strikeData = [glyphs for _, glyphs in strikes]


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
    shrink_strikes(font)
    rename(font)
    font["head"].created = font["head"].modified = 0  # the same bytes on every run
    font.recalcTimestamp = False
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "symbols.ttf")
    font.save(out)
    print(out, os.path.getsize(out), "bytes")


if __name__ == "__main__":
    main()
