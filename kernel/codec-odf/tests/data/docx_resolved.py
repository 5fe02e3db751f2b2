#!/usr/bin/python3
"""Prints the resolved paragraph and run properties python-docx gives for a
DOCX file: the direct formatting, then the style chain (character style,
paragraph style and their based-on styles), then the document defaults.
One line per paragraph, "P", a tab and its properties, followed by one line
per stretch of text whose run properties agree: "R", the text, a tab and the
properties. Sizes in half-points, lengths in twips."""
import sys

from docx import Document
from docx.oxml.ns import qn


def chain(style):
    out = []
    while style is not None and len(out) < 32:
        out.append(style)
        style = style.base_style
    return out


def layers(direct, styles, defaults, tag):
    found = [direct] if direct is not None else []
    for s in styles:
        props = s.element.find(qn(tag))
        if props is not None:
            found.append(props)
    if defaults is not None:
        found.append(defaults)
    return found


def first(layered, child):
    for props in layered:
        e = props.find(qn(child))
        if e is not None:
            return e
    return None


def on(layered, child):
    e = first(layered, child)
    if e is None:
        return False
    return e.get(qn("w:val"), "true") not in ("0", "false", "none")


def paragraph_line(layered):
    out = []
    jc = first(layered, "w:jc")
    out.append("align=" + ({"both": "justify", "start": "left", "end": "right"}.get(jc.get(qn("w:val")), jc.get(qn("w:val"))) if jc is not None else "left"))
    ind = first(layered, "w:ind")
    def twips(e, *names):
        for n in names:
            if e is not None and e.get(qn(n)) is not None:
                return int(e.get(qn(n)))
        return 0
    # Each attribute of w:ind and w:spacing resolves on its own.
    def attr(child, *names):
        for props in layered:
            e = props.find(qn(child))
            for n in names:
                if e is not None and e.get(qn(n)) is not None:
                    return e.get(qn(n)), n
        return None, None
    left, _ = attr("w:ind", "w:start", "w:left")
    right, _ = attr("w:ind", "w:end", "w:right")
    first_v, kind = attr("w:ind", "w:firstLine", "w:hanging")
    first_t = int(first_v or 0) * (-1 if kind == "w:hanging" else 1)
    out.append("left=%d right=%d first=%d" % (int(left or 0), int(right or 0), first_t))
    before, _ = attr("w:spacing", "w:before")
    after, _ = attr("w:spacing", "w:after")
    out.append("before=%d after=%d" % (int(before or 0), int(after or 0)))
    line, _ = attr("w:spacing", "w:line")
    rule, _ = attr("w:spacing", "w:lineRule")
    if line is None:
        out.append("line=auto:240")
    else:
        out.append("line=%s:%s" % ({"exact": "exact", "atLeast": "atleast"}.get(rule, "auto"), line))
    out.append("keep_next=%d keep_lines=%d break_before=%d widows=%d" % (
        on(layered, "w:keepNext"), on(layered, "w:keepLines"), on(layered, "w:pageBreakBefore"),
        on(layered, "w:widowControl") if first(layered, "w:widowControl") is not None else 1))
    tabs = first(layered, "w:tabs")
    stops = []
    if tabs is not None:
        for t in tabs.findall(qn("w:tab")):
            if t.get(qn("w:val")) != "clear":
                stops.append("%s@%s" % (t.get(qn("w:val")).replace("start", "left").replace("end", "right"), t.get(qn("w:pos"))))
    out.append("tabs=" + ",".join(stops))
    bdr = first(layered, "w:pBdr")
    sides = []
    if bdr is not None:
        for side in ("top", "bottom", "left", "right"):
            e = bdr.find(qn("w:" + side))
            if e is not None and e.get(qn("w:val")) not in ("nil", "none"):
                sides.append("%s:%s/8pt:%s" % (side, e.get(qn("w:sz")), e.get(qn("w:color")).upper()))
    out.append("borders=" + ",".join(sides))
    return " ".join(out)


def run_line(layered):
    out = []
    for name, child in (("b", "w:b"), ("i", "w:i"), ("strike", "w:strike"), ("caps", "w:caps")):
        out.append("%s=%d" % (name, on(layered, child)))
    u = first(layered, "w:u")
    out.append("u=%d" % (u is not None and u.get(qn("w:val")) not in ("none", "0")))
    sz = first(layered, "w:sz")
    out.append("size=%s" % (sz.get(qn("w:val")) if sz is not None else "20"))
    color = first(layered, "w:color")
    value = color.get(qn("w:val")).upper() if color is not None else "auto"
    out.append("color=" + ("auto" if value == "AUTO" else value))
    va = first(layered, "w:vertAlign")
    out.append("pos=" + (va.get(qn("w:val")) if va is not None else "baseline"))
    lang = first(layered, "w:lang")
    out.append("lang=" + (lang.get(qn("w:val")) or "-" if lang is not None else "-"))
    fonts = first(layered, "w:rFonts")
    out.append("font=" + ((fonts.get(qn("w:ascii")) or "-") if fonts is not None else "-"))
    return " ".join(out)


def main(path):
    doc = Document(path)
    root = doc.styles.element
    defaults = root.find(qn("w:docDefaults"))
    ppr_default = defaults.find(qn("w:pPrDefault") + "/" + qn("w:pPr")) if defaults is not None else None
    rpr_default = defaults.find(qn("w:rPrDefault") + "/" + qn("w:rPr")) if defaults is not None else None
    for p in doc.paragraphs:
        para_styles = chain(p.style)
        print("P\t" + paragraph_line(layers(p._p.pPr, para_styles, ppr_default, "w:pPr")))
        stretches = []
        for r in p.runs:
            if not r.text:
                continue
            char_styles = chain(r.style) if r._r.rPr is not None and r._r.rPr.rStyle is not None else []
            line = run_line(layers(r._r.rPr, char_styles + para_styles, rpr_default, "w:rPr"))
            if stretches and stretches[-1][1] == line:
                stretches[-1][0] += r.text
            else:
                stretches.append([r.text, line])
        for text, line in stretches:
            print("R\t" + text + "\t" + line)


if __name__ == "__main__":
    main(sys.argv[1])
