# Prints python-docx's view of DOCX files, one line per fact, in the form the
# reader's comparison test prints its own reading:
#   /usr/bin/python3 python_docx_view.py FILE...
# For each file: "file NAME", then per body paragraph its style id, alignment,
# indents, spacing, line rule, numbering and text, and its runs (adjacent
# runs of equal direct formatting joined, as the reader joins them); then
# each table (nested ones after their cell) and each section; then the
# styles, the list definitions (instances with their start overrides, levels
# of the abstract definitions) and the settings the reader keeps.
#
# python-docx's paragraph sees only runs that are its direct children; the
# runs inside hyperlinks, insertions, content controls and simple fields are
# taken too, through python-docx's own Run, so their text and formatting are
# compared as well. Runs of a deletion are left out: python-docx reads no
# deleted text.
import os
import sys
from docx import Document
from docx.enum.section import WD_ORIENT
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_COLOR_INDEX, WD_LINE_SPACING, WD_UNDERLINE
from docx.oxml.ns import qn
from docx.table import _Cell
from docx.text.run import Run


def q(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def opt(v):
    return '-' if v is None else str(int(v)) if not isinstance(v, bool) else ('1' if v else '0')


def underline(u):
    if u is None:
        return '-'
    if u is False or u == WD_UNDERLINE.NONE:
        return '0'
    return '1'


def highlight(h):
    return '-' if h is None else WD_COLOR_INDEX.to_xml(h)


def run_props(r):
    f = r.font
    colour = f.color.rgb if f.color is not None and f.color.type is not None else None
    return ' '.join([
        'b=' + opt(f.bold), 'i=' + opt(f.italic), 'u=' + underline(f.underline), 's=' + opt(f.strike),
        'caps=' + opt(f.all_caps), 'sz=' + opt(f.size), 'col=' + ('-' if colour is None else str(colour)),
        'hl=' + highlight(f.highlight_color), 'font=' + ('-' if f.name is None else f.name)])


SKIPPED = {qn('w:del'), qn('w:moveFrom'), qn('w:drawing'), qn('w:pict'), qn('w:object'), qn('w:txbxContent')}


def runs_of(p):
    out = []
    for r in p._p.iter(qn('w:r')):
        e = r.getparent()
        while e is not None and e is not p._p and e.tag not in SKIPPED:
            e = e.getparent()
        if e is p._p:
            out.append(Run(r, p))
    return out


def paragraph(p):
    f = p.paragraph_format
    align = '-' if p.alignment is None else WD_ALIGN_PARAGRAPH.to_xml(p.alignment)
    rule = f.line_spacing_rule
    if f.line_spacing is None:
        line = '-'
    elif rule == WD_LINE_SPACING.EXACTLY:
        line = f'exact:{int(f.line_spacing)}'
    elif rule == WD_LINE_SPACING.AT_LEAST:
        line = f'atleast:{int(f.line_spacing)}'
    else:
        line = f'auto:{round(f.line_spacing * 240)}'
    num = '-'
    ppr = p._p.pPr
    if ppr is not None and ppr.numPr is not None and ppr.numPr.numId is not None:
        ilvl = ppr.numPr.ilvl
        num = f'{ppr.numPr.numId.val}:{0 if ilvl is None else ilvl.val}'
    out = [f'p style={p.style.style_id} align={align} ind={opt(f.left_indent)},{opt(f.right_indent)},'
           f'{opt(f.first_line_indent)} space={opt(f.space_before)},{opt(f.space_after)} line={line} num={num} '
           f'text={q("".join(r.text for r in runs_of(p)))}']
    joined = []
    for r in runs_of(p):
        props = run_props(r)
        if not r.text:
            continue
        if joined and joined[-1][0] == props:
            joined[-1][1] += r.text
        else:
            joined.append([props, r.text])
    out += [f'  r {props} text={q(text)}' for props, text in joined]
    return out


def table(t, depth):
    pad = '  ' * depth
    grid = ','.join(str(int(w)) for w in (c.w for c in t._tbl.tblGrid.gridCol_lst))
    out = [f'{pad}table grid={grid}']
    for ri, tr in enumerate(t._tbl.tr_lst):
        for ci, tc in enumerate(tr.tc_lst):
            cell = _Cell(tc, t)
            out.append(f'{pad}  cell {ri}.{ci} span={tc.grid_span} vmerge={tc.vMerge or "-"} text={q(cell.text)}')
            for inner in cell.tables:
                out += table(inner, depth + 2)
    return out


def section(s):
    orient = 'landscape' if s.orientation == WD_ORIENT.LANDSCAPE else 'portrait'
    return [f'section page={opt(s.page_width)}x{opt(s.page_height)} {orient} margins={opt(s.top_margin)},'
            f'{opt(s.right_margin)},{opt(s.bottom_margin)},{opt(s.left_margin)} header={opt(s.header_distance)} '
            f'footer={opt(s.footer_distance)} gutter={opt(s.gutter)}']


W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'


def val(e, name):
    c = e.find(W + name) if e is not None else None
    return None if c is None else c.get(W + 'val')


def twips(v):
    return None if v is None else int(v) * 635


def level(key, lvl):
    ppr = lvl.find(W + 'pPr')
    ind = ppr.find(W + 'ind') if ppr is not None else None
    left = first = None
    if ind is not None:
        left = twips(ind.get(W + 'left') or ind.get(W + 'start'))
        if ind.get(W + 'hanging') is not None:
            first = -twips(ind.get(W + 'hanging'))
        elif ind.get(W + 'firstLine') is not None:
            first = twips(ind.get(W + 'firstLine'))
    fmt = val(lvl, 'numFmt') or 'decimal'
    return (f'  level {key} start={val(lvl, "start") or 1} fmt={fmt} text={q(val(lvl, "lvlText") or "")} '
            f'suff={val(lvl, "suff") or "tab"} jc={val(lvl, "lvlJc") or "left"} ind={opt(left)},{opt(first)}')


def numbering(d):
    try:
        root = d.part.numbering_part.element
    except NotImplementedError:
        return []
    out = []
    for num in sorted(root.num_lst, key=lambda n: n.numId):
        overrides = ','.join(f'{o.ilvl}:{o.startOverride.val}' for o in num.lvlOverride_lst
                             if o.startOverride is not None)
        out.append(f'num {num.numId} abstract={num.abstractNumId.val} starts={overrides or "-"}')
    for a in sorted(root.findall(W + 'abstractNum'), key=lambda a: int(a.get(W + 'abstractNumId'))):
        out.append(f'abstract {a.get(W + "abstractNumId")}')
        levels = {}
        for lvl in a.findall(W + 'lvl'):
            levels[min(int(lvl.get(W + 'ilvl')), 8)] = lvl
        out += [level(k, levels[k]) for k in sorted(levels)]
    return out


def settings(d):
    e = d.settings.element
    compat = e.find(W + 'compat')
    mode = '-'
    flags = []
    if compat is not None:
        for c in compat.findall(W + 'compatSetting'):
            if c.get(W + 'name') == 'compatibilityMode':
                mode = c.get(W + 'val')
        for name in ('doNotUseHTMLParagraphAutoSpacing', 'suppressSpBfAfterPgBrk', 'splitPgBreakAndParaMark'):
            flag = compat.find(W + name)
            flags.append('-' if flag is None else '0' if flag.get(W + 'val') in ('0', 'false', 'off') else '1')
    else:
        flags = ['-'] * 3
    hyph = e.find(W + 'autoHyphenation')
    hyph = '-' if hyph is None else '0' if hyph.get(W + 'val') in ('0', 'false', 'off') else '1'
    tab = val(e, 'defaultTabStop')
    return [f'settings tab={opt(twips(tab) if tab else 457200)} compat={mode} flags={",".join(flags)} '
            f'hyphenation={hyph}']


for path in sys.argv[1:]:
    d = Document(path)
    print(f'file {os.path.basename(path)}')
    for p in d.paragraphs:
        print('\n'.join(paragraph(p)))
    for t in d.tables:
        print('\n'.join(table(t, 0)))
    for s in d.sections:
        print('\n'.join(section(s)))
    for st in sorted(d.styles, key=lambda st: st.style_id):
        if st.type not in (WD_STYLE_TYPE.PARAGRAPH, WD_STYLE_TYPE.CHARACTER):
            continue
        based = st.base_style.style_id if st.base_style is not None else '-'
        f = st.font
        colour = f.color.rgb if f.color is not None and f.color.type is not None else None
        print(f'style {st.style_id} based={based} b={opt(f.bold)} i={opt(f.italic)} u={underline(f.underline)} '
              f'sz={opt(f.size)} col={"-" if colour is None else colour}')
    print('\n'.join(numbering(d) + settings(d)))
