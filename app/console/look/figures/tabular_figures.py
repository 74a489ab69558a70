#!/usr/bin/env python3
"""Writes a copy of a font whose default digits are its tabular ones, under a family name of its own.

The console's counters, tables and chart labels need figures of one width, and Qt Quick cannot ask a font
for its `tnum` feature. The copy maps 0-9 to the glyphs that `tnum` substitutes for them and changes only
the names that say which family it is; the copyright and licence records stay as they are. Some weights
draw one tabular digit a few units narrower than the rest (the 4 of Inter's heavier weights, 3 units in
2816), so every tabular digit takes the widest advance: a column of figures then lines up to the pixel.

    tabular_figures.py SOURCE.otf OUTPUT.otf "Family Name"
"""

import sys

from fontTools.ttLib import TTFont

DIGITS = [ord("0") + i for i in range(10)]
# Family, unique id, full name, PostScript name, typographic family, WWS family.
RENAMED = (1, 3, 4, 6, 16, 21)


def single_substitutions(font, tag):
    """Every glyph that the feature `tag` replaces with one other glyph, in the font's own lookups."""
    gsub = font["GSUB"].table
    mapping = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != tag:
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for subtable in lookup.SubTable:
                if lookup.LookupType == 7:
                    subtable = subtable.ExtSubTable
                if getattr(subtable, "LookupType", lookup.LookupType) == 1:
                    mapping.update(subtable.mapping)
    return mapping


def make(source, output, family):
    font = TTFont(source)
    tabular = single_substitutions(font, "tnum")
    best = dict(font.getBestCmap())
    missing = [chr(c) for c in DIGITS if tabular.get(best.get(c)) is None]
    if missing:
        sys.exit(f"{source} has no tabular form of {' '.join(missing)}")

    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for code in DIGITS:
            if code in table.cmap:
                table.cmap[code] = tabular[best[code]]

    glyphs = [tabular[best[code]] for code in DIGITS]
    metrics = font["hmtx"].metrics
    widest = max(metrics[glyph][0] for glyph in glyphs)
    for glyph in glyphs:
        metrics[glyph] = (widest, metrics[glyph][1])

    old = font["name"].getDebugName(16) or font["name"].getDebugName(1)
    postscript_old = old.replace(" ", "")
    postscript_new = family.replace(" ", "")
    for record in font["name"].names:
        if record.nameID not in RENAMED:
            continue
        text = record.toUnicode()
        if record.nameID == 6 or (record.nameID == 3 and postscript_old in text):
            text = text.replace(postscript_old, postscript_new)
        else:
            text = text.replace(old, family)
        record.string = text

    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        name = font["name"].getDebugName(6)
        cff.fontNames[0] = name
        top.FamilyName = family
        top.FullName = font["name"].getDebugName(4)

    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    make(sys.argv[1], sys.argv[2], sys.argv[3])
