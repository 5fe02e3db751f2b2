#!/usr/bin/python3
"""An independent count of DOCX features, for the compatibility scan tests:
zipfile and lxml over each package named on the command line. For each file
it prints "file NAME", then one line per kind: key, count, 1 when met among a
run's properties (else 0), and the sample ("-" when none)."""

import re
import sys
import zipfile

from lxml import etree

URIS = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main": "w",
    "http://purl.oclc.org/ooxml/wordprocessingml/main": "w",
    "http://schemas.microsoft.com/office/word/2010/wordml": "w14",
    "http://schemas.openxmlformats.org/officeDocument/2006/math": "m",
    "http://purl.oclc.org/ooxml/officeDocument/math": "m",
    "http://schemas.openxmlformats.org/drawingml/2006/chart": "c",
    "http://purl.oclc.org/ooxml/drawingml/chart": "c",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram": "dgm",
    "http://purl.oclc.org/ooxml/drawingml/diagram": "dgm",
    "http://schemas.openxmlformats.org/drawingml/2006/picture": "pic",
    "http://purl.oclc.org/ooxml/drawingml/picture": "pic",
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing": "wp",
    "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing": "wp",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape": "wps",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup": "wpg",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas": "wpc",
    "http://schemas.openxmlformats.org/markup-compatibility/2006": "mc",
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties": "ep",
    "http://purl.oclc.org/ooxml/officeDocument/extendedProperties": "ep",
}


def qname(tag):
    if not isinstance(tag, str):
        return None
    m = re.match(r"\{(.*)\}(.*)", tag)
    if not m:
        return tag
    prefix = URIS.get(m.group(1))
    return f"{prefix}:{m.group(2)}" if prefix else tag


def attr(e, name):
    # Attribute names in "w:" form.
    for k, v in e.attrib.items():
        if qname(k) == name:
            return v
    return None


def kids(e):
    return [c for c in e if isinstance(c.tag, str)]


WS = re.compile(r"[\s\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+")


EDGES = re.compile(r"^[\s\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\s\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$")


def trim(s):
    return EDGES.sub("", s)


def direct_text(e):
    return (e.text or "") + "".join((c.tail or "") for c in e)


def number_not_zero(s):
    if s.startswith("+"):
        s = s[1:]
    if s == "":
        return True
    try:
        return float(s) != 0 or s.lower() in ("nan", "-nan")
    except ValueError:
        return True


def is_set(e):
    v = attr(e, "w:val")
    return v is None or v not in ("0", "off", "none", "false")


def not_none(e):
    v = attr(e, "w:val")
    return v is None or v != "none"


def non_zero(e):
    v = attr(e, "w:val")
    return v is None or number_not_zero(trim(v))


def non_zero_width(e):
    v = attr(e, "w:w")
    return v is None or number_not_zero(trim(trim(v).rstrip("%")))


def with_val(test):
    def f(e):
        v = attr(e, "w:val")
        return v is not None and test(v)
    return f


def visible_shading(e):
    fill = (attr(e, "w:fill") if attr(e, "w:fill") is not None else "auto").lower()
    if fill not in ("", "auto", "ffffff"):
        return True
    val = attr(e, "w:val") if attr(e, "w:val") is not None else "clear"
    color = (attr(e, "w:color") if attr(e, "w:color") is not None else "auto").lower()
    return val not in ("clear", "nil", "none") and color != "auto"


def static_instr(text):
    parts = [p for p in WS.split(text) if p]
    if not parts:
        return False
    word = parts[0]
    if len(word.encode()) < 2 or not re.fullmatch(r"[A-Z]+", word):
        return False
    return word not in ("PAGE", "NUMPAGES", "SECTIONPAGES")


def multi_column(e):
    v = attr(e, "w:num")
    if v is None or not re.fullmatch(r"\+?[0-9]+", v):
        return False
    n = int(v.lstrip("+"))
    return 1 < n <= 0xFFFFFFFF


FILTERS = {
    "is_set": is_set,
    "not_none": not_none,
    "non_zero": non_zero,
    "non_zero_width": non_zero_width,
    "any_non_zero_width": lambda e: any(non_zero_width(c) for c in kids(e)),
    "not_100": with_val(lambda v: trim(v).rstrip("%") != "100"),
    "not_top": with_val(lambda v: v != "top"),
    "not_start": with_val(lambda v: v not in ("start", "left")),
    "not_horizontal": with_val(lambda v: v not in ("lrTb", "tb")),
    "visible_border": with_val(lambda v: v not in ("none", "nil")),
    "any_visible_border": lambda e: any(attr(c, "w:val") not in (None, "none", "nil") for c in kids(e)),
    "visible_shading": visible_shading,
    "coloured_background": lambda e: attr(e, "w:color") is not None
    and (attr(e, "w:color") == "" or attr(e, "w:color").lower() not in ("ffffff", "auto")),
    "fixed_layout": lambda e: attr(e, "w:type") == "fixed",
    "percent_width": lambda e: attr(e, "w:type") == "pct" and non_zero_width(e),
    "is_column_break": lambda e: attr(e, "w:type") == "column",
    "is_multi_column": multi_column,
    "heading_level": with_val(lambda v: trim(v) != "9"),
    "is_compat_mode": lambda e: attr(e, "w:name") == "compatibilityMode",
    "is_user_bookmark": lambda e: attr(e, "w:name") != "_GoBack",
    "is_real_note": lambda e: attr(e, "w:type") not in ("separator", "continuationSeparator", "continuationNotice"),
    "has_children": lambda e: len(kids(e)) > 0,
    "is_static_instr": lambda e: static_instr(direct_text(e)),
    "is_static_simple": lambda e: attr(e, "w:instr") is not None and static_instr(attr(e, "w:instr")),
}


def shown_header_refs(e):
    t = [c for c in kids(e) if qname(c.tag) == "w:titlePg"]
    title = bool(t) and is_set(t[0])
    n = 0
    for c in kids(e):
        if qname(c.tag) in ("w:headerReference", "w:footerReference"):
            ty = attr(c, "w:type")
            if ty == "even" or (ty == "first" and not title):
                continue
            n += 1
    return n


M, MS, NS, SO, SE, NU = "Main", "MainAndStories", "NotSettings", "StylesOnly", "SettingsOnly", "NumberingOnly"
# key, names, parents, filter, scope; or ("parts", key, prefix)
KINDS = [
    ("text", "w:p", "", None, M), ("tables", "w:tbl", "", None, MS), ("styles", "w:style", "", None, SO),
    ("headers", "w:sectPr", "", "COUNT", M), ("notes", "w:footnote", "", "is_real_note", MS),
    ("endnotes", "w:endnote", "", "is_real_note", MS), ("images", "pic:pic", "", None, MS),
    ("links", "w:hyperlink", "", None, MS), ("comments", "w:comment", "", None, MS),
    ("bookmarks", "w:bookmarkStart", "", "is_user_bookmark", MS), ("lists", "w:numPr", "w:pPr", None, MS),
    ("sections", "w:sectPr", "", None, MS), ("chart", "c:chart", "", None, MS), ("smartart", "dgm:relIds", "", None, MS),
    ("ole", "w:object", "", None, MS), ("math", "m:oMath", "", None, MS),
    ("fields", "w:instrText", "", "is_static_instr", MS), ("fields-simple", "w:fldSimple", "", "is_static_simple", MS),
    ("sdt", "w:sdt", "", None, MS), ("highlight", "w:highlight", "w:rPr", "not_none", NS),
    ("smallcaps", "w:smallCaps", "", "is_set", NS), ("caps", "w:caps", "", "is_set", NS),
    ("char-spacing", "w:spacing", "w:rPr", "non_zero", NS), ("char-scale", "w:w", "w:rPr", "not_100", NS),
    ("char-position", "w:position", "w:rPr", "non_zero", NS), ("kerning", "w:kern", "w:rPr", "non_zero", NS),
    ("char-shading", "w:shd", "w:rPr", "visible_shading", NS), ("char-border", "w:bdr", "w:rPr", "visible_border", NS),
    ("hidden", "w:vanish", "w:rPr", "is_set", NS), ("emphasis", "w:em", "w:rPr", "not_none", NS),
    ("text-effects", "w:emboss w:imprint w:outline w:shadow", "", None, NS),
    ("w14-effects", "w14:glow w14:shadow w14:reflection w14:textOutline w14:textFill w14:props3d", "", None, NS),
    ("fit-text", "w:fitText", "", None, NS), ("para-shading", "w:shd", "w:pPr", "visible_shading", NS),
    ("para-border", "w:pBdr", "", "any_visible_border", NS), ("frame", "w:framePr", "", None, NS),
    ("tabs", "w:tabs", "w:pPr", None, NS), ("keep-next", "w:keepNext", "", "is_set", NS),
    ("keep-lines", "w:keepLines", "", "is_set", NS), ("page-break-before", "w:pageBreakBefore", "", "is_set", NS),
    ("outline-level", "w:outlineLvl", "", "heading_level", NS),
    ("contextual-spacing", "w:contextualSpacing", "", "is_set", NS), ("bidi", "w:bidi", "w:pPr", None, NS),
    ("text-direction", "w:textDirection", "", "not_horizontal", NS), ("v-align", "w:vAlign", "w:tcPr", "not_top", MS),
    ("tbl-layout", "w:tblLayout", "w:tblPr", "fixed_layout", NS), ("tbl-style-pr", "w:tblStylePr", "", None, SO),
    ("tbl-style", "w:tblStyle", "w:tblPr", None, MS), ("cell-shading", "w:shd", "w:tcPr", "visible_shading", NS),
    ("cell-borders", "w:tcBorders", "", "any_visible_border", NS),
    ("tbl-borders", "w:tblBorders", "w:tblPr", "any_visible_border", NS), ("grid-span", "w:gridSpan", "", None, MS),
    ("v-merge", "w:vMerge", "", None, MS), ("cell-margins", "w:tcMar w:tblCellMar", "w:tcPr w:tblPr", "any_non_zero_width", NS),
    ("cell-spacing", "w:tblCellSpacing", "", "non_zero_width", NS), ("row-exceptions", "w:tblPrEx", "", "has_children", MS),
    ("no-wrap", "w:noWrap", "w:tcPr", "is_set", MS), ("floating-table", "w:tblpPr", "", None, MS),
    ("row-height", "w:trHeight", "w:trPr", "non_zero", MS), ("tbl-align", "w:jc", "w:tblPr", "not_start", NS),
    ("tbl-indent", "w:tblInd", "", "non_zero_width", NS), ("tbl-width", "w:tblW", "", "percent_width", MS),
    ("columns", "w:cols", "", "is_multi_column", MS), ("column-break", "w:br", "", "is_column_break", MS),
    ("line-numbers", "w:lnNumType", "w:sectPr", None, MS), ("page-borders", "w:pgBorders", "", "any_visible_border", MS),
    ("title-page", "w:titlePg", "", "is_set", MS), ("page-v-align", "w:vAlign", "w:sectPr", "not_top", MS),
    ("page-numbering", "w:pgNumType", "", None, MS), ("note-props", "w:footnotePr w:endnotePr", "", None, MS),
    ("background", "w:background", "", "coloured_background", MS), ("ins", "w:ins", "", None, MS),
    ("del", "w:del", "", None, MS), ("moves", "w:moveFrom w:moveTo", "", None, MS),
    ("format-changes", "w:rPrChange w:pPrChange w:sectPrChange w:tblPrChange w:trPrChange w:tcPrChange w:numberingChange", "", None, MS),
    ("shapes", "wps:wsp", "", None, MS), ("shape-groups", "wpg:wgp wpc:wpc", "", None, MS), ("vml", "w:pict", "", None, MS),
    ("floating", "wp:anchor", "", None, MS), ("smart-tags", "w:smartTag", "", None, MS),
    ("custom-xml", "w:customXml", "", None, MS), ("permissions", "w:permStart", "", None, MS), ("ruby", "w:ruby", "", None, MS),
    ("bdo", "w:dir w:bdo", "", None, MS), ("alt-chunk", "w:altChunk w:subDoc", "", None, MS), ("ptab", "w:ptab", "", None, MS),
    ("sym", "w:sym", "", None, MS), ("hyphens", "w:softHyphen w:noBreakHyphen", "", None, MS),
    ("picture-bullets", "w:lvlPicBulletId", "", None, NU), ("track-revisions", "w:trackRevisions", "", "is_set", SE),
    ("protection", "w:documentProtection", "", None, SE), ("write-protection", "w:writeProtection", "", None, SE),
    ("auto-hyphenation", "w:autoHyphenation", "", "is_set", SE), ("mirror-margins", "w:mirrorMargins", "", "is_set", SE),
    ("gutter-top", "w:gutterAtTop", "", "is_set", SE), ("even-odd", "w:evenAndOddHeaders", "", "is_set", SE),
    ("doc-vars", "w:docVars", "", None, SE), ("template", "w:attachedTemplate", "", None, SE),
    ("mail-merge", "w:mailMerge", "", None, SE), ("book-fold", "w:bookFoldPrinting", "", "is_set", SE),
    ("embed-fonts", "w:embedTrueTypeFonts", "", "is_set", SE), ("compat-mode", "w:compatSetting", "", "is_compat_mode", SE),
    ("parts", "vba", "word/vbaproject"), ("parts", "custom-xml-parts", "customxml/item"),
    ("parts", "glossary", "word/glossary/document"), ("parts", "font-parts", "word/fonts/"),
    ("parts", "comments-ext", "word/commentsextended"),
]
assert len(KINDS) == 107

SCOPES = {
    M: {"Main"}, MS: {"Main", "Story"}, NS: {"Main", "Story", "Styles", "Numbering"},
    SO: {"Styles"}, SE: {"Settings"}, NU: {"Numbering"},
}


def para_text(p):
    out = []

    def walk(e):
        for c in kids(e):
            n = qname(c.tag)
            if n == "w:t":
                out.append(direct_text(c))
            elif n == "w:tab":
                out.append(" ")
            elif n in ("w:pPr", "w:rPr", "w:del", "w:delText", "w:instrText", "mc:Fallback"):
                pass
            else:
                walk(c)

    walk(p)
    return "".join(out)


def sample_of(text):
    s = " ".join(p for p in WS.split(text) if p)
    s = s[:48].rstrip()
    return s or None


def run_length(r):
    n = 0
    for c in kids(r):
        q = qname(c.tag)
        if q == "w:t":
            n += len(direct_text(c))
        elif q in ("w:tab", "w:sym", "w:softHyphen", "w:noBreakHyphen"):
            n += 1
    return n


def count(path):
    counts = [0] * 107
    flags = [0] * 107
    samples = [None] * 107
    try:
        z = zipfile.ZipFile(path)
    except Exception:
        return counts, flags, samples
    names = {}
    for info in z.infolist():
        names.setdefault(info.filename.lstrip("/").translate(str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")), info.filename)
    main = "word/document.xml"
    try:
        rels = etree.fromstring(z.read(names["_rels/.rels"]))
        for rel in rels:
            if rel.get("TargetMode") == "External" or not (rel.get("Type") or "").endswith("/officeDocument"):
                continue
            target = (rel.get("Target") or "").lstrip("/").lower()
            if target in names:
                main = target
            break
    except Exception:
        pass
    for i, k in enumerate(KINDS):
        if k[0] == "parts":
            counts[i] = sum(1 for n in names if n.startswith(k[2]) and not n.endswith(".rels"))

    def role(n):
        if n == main:
            return "Main"
        if n in ("word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"):
            return "Story"
        rest = n[5:] if n.startswith("word/") else None
        if rest is not None and "/" not in rest and rest.startswith(("header", "footer")) and rest.endswith(".xml"):
            return "Story"
        return {"word/styles.xml": "Styles", "word/settings.xml": "Settings", "word/numbering.xml": "Numbering"}.get(n)

    parts = []
    for n, real in names.items():
        r = role(n)
        if not r:
            continue
        try:
            parts.append((r, etree.fromstring(z.read(real), etree.XMLParser(huge_tree=False))))
        except Exception:
            pass

    used, based = set(), {}
    for r, root in parts:
        for e in root.iter():
            q = qname(e.tag)
            if r == "Styles" and q == "w:style" and attr(e, "w:styleId") is not None:
                sid = attr(e, "w:styleId")
                if attr(e, "w:default") in ("true", "on", "1"):
                    used.add(sid)
                b = [c for c in kids(e) if qname(c.tag) == "w:basedOn"]
                if b and attr(b[0], "w:val") is not None:
                    based[sid] = attr(b[0], "w:val")
            elif r in ("Main", "Story", "Numbering") and q in ("w:pStyle", "w:rStyle", "w:tblStyle"):
                if attr(e, "w:val") is not None:
                    used.add(attr(e, "w:val"))
    todo = list(used)
    while todo:
        s = todo.pop()
        if s in based and based[s] not in used:
            used.add(based[s])
            todo.append(based[s])

    for r, root in parts:
        def visit(e, stack):
            q = qname(e.tag)
            for i, k in enumerate(KINDS):
                if k[0] == "parts" or q not in k[1].split():
                    continue
                if r not in SCOPES[k[4]]:
                    continue
                parent = stack[-1] if stack else None
                if k[3] == "COUNT":
                    m = shown_header_refs(e)
                    if m == 0:
                        continue
                else:
                    if k[2] and (parent is None or qname(parent.tag) not in k[2].split()):
                        continue
                    if k[3] and not FILTERS[k[3]](e):
                        continue
                    m = 1
                    if parent is not None and len(stack) >= 2 and qname(parent.tag) == "w:rPr" and qname(stack[-2].tag) == "w:r":
                        flags[i] = 1
                        m = run_length(stack[-2])
                        if m == 0:
                            continue
                counts[i] += m
                if r == "Main" and samples[i] is None:
                    chain = stack + [e]
                    ps = [x for x in chain if qname(x.tag) == "w:p"]
                    p = ps[-1] if ps else None
                    if p is None:
                        cs = [x for x in chain if qname(x.tag) in ("w:tc", "w:tbl", "w:sdt")]
                        if cs:
                            for x in cs[-1].iter():
                                if qname(x.tag) == "w:p" and trim(para_text(x)):
                                    p = x
                                    break
                    if p is not None:
                        samples[i] = sample_of(para_text(p))
            if q in ("w:footnote", "w:endnote") and not FILTERS["is_real_note"](e):
                return
            if q == "mc:Fallback":
                return
            if r == "Styles" and q == "w:tblStylePr":
                return
            if r == "Styles" and q == "w:style" and attr(e, "w:styleId") not in used:
                return
            for c in kids(e):
                visit(c, stack + [e])

        visit(root, [])
    return counts, flags, samples


for path in sys.argv[1:]:
    counts, flags, samples = count(path)
    print("file " + path)
    for i, k in enumerate(KINDS):
        key = k[1] if k[0] == "parts" else k[0]
        print(f"{key} {counts[i]} {flags[i]} {samples[i] if samples[i] is not None else '-'}")
