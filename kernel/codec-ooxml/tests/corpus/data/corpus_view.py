# Prints what a round trip must keep of DOCX files, as python-docx and lxml
# see it, one line per fact:
#   /usr/bin/python3 corpus_view.py FILE...
# For each file: "file NAME"; per body paragraph its style id, numbering and
# text (the runs inside hyperlinks, insertions, content controls, simple
# fields and ruby bases included, deleted text not); per table its cell texts;
# per section its page settings; the paragraph and character styles with
# their based-on styles; then the counts of notes, comments and pictures in
# every story part.
import os
import sys

from docx import Document
from docx.enum.section import WD_ORIENT
from docx.enum.style import WD_STYLE_TYPE
from docx.oxml.ns import qn
from docx.table import _Cell
from docx.text.run import Run


def q(s):
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


SKIPPED = {qn('w:del'), qn('w:moveFrom'), qn('w:drawing'), qn('w:pict'), qn('w:object'), qn('w:txbxContent'),
           qn('w:rt'), '{http://schemas.openxmlformats.org/markup-compatibility/2006}Fallback'}


def runs_of(p):
    out = []
    for r in p.iter(qn('w:r')):
        e = r.getparent()
        while e is not None and e is not p and e.tag not in SKIPPED:
            e = e.getparent()
        if e is p:
            out.append(r)
    return out


def text_of(p, parent):
    return ''.join(Run(r, parent).text for r in runs_of(p))


def paragraph(p, parent):
    num = '-'
    ppr = p.pPr
    if ppr is not None and ppr.numPr is not None and ppr.numPr.numId is not None:
        ilvl = ppr.numPr.ilvl
        num = f'{ppr.numPr.numId.val}:{0 if ilvl is None else ilvl.val}'
    style = ppr.pStyle.val if ppr is not None and ppr.pStyle is not None else '-'
    return f'p style={style} num={num} text={q(text_of(p, parent))}'


def table(t, depth):
    pad = '  ' * depth
    out = [f'{pad}table']
    for ri, tr in enumerate(t._tbl.tr_lst):
        for ci, tc in enumerate(tr.tc_lst):
            cell = _Cell(tc, t)
            text = '\n'.join(text_of(p._p, cell) for p in cell.paragraphs)
            out.append(f'{pad}  cell {ri}.{ci} text={q(text)}')
            for inner in cell.tables:
                out += table(inner, depth + 2)
    return out


def length(v):
    return '-' if v is None else str(int(v))


def section(s):
    orient = 'landscape' if s.orientation == WD_ORIENT.LANDSCAPE else 'portrait'
    return (f'section page={length(s.page_width)}x{length(s.page_height)} {orient} margins={length(s.top_margin)},'
            f'{length(s.right_margin)},{length(s.bottom_margin)},{length(s.left_margin)} '
            f'header={length(s.header_distance)} footer={length(s.footer_distance)} gutter={length(s.gutter)} '
            f'start={s.start_type}')


STORY_TYPES = ('header', 'footer', 'footnotes', 'endnotes', 'comments')


def story_parts(d):
    parts = [d.part]
    for rel in d.part.rels.values():
        if not rel.is_external and rel.reltype.rsplit('/', 1)[-1] in STORY_TYPES:
            parts.append(rel.target_part)
    return parts


FALLBACK = '{http://schemas.openxmlformats.org/markup-compatibility/2006}Fallback'


def in_fallback(e):
    while e is not None:
        if e.tag == FALLBACK:
            return True
        e = e.getparent()
    return False


def counts(d):
    notes = {'footnote': 0, 'endnote': 0}
    comments = 0
    pictures = 0
    for part in story_parts(d):
        root = part.element if hasattr(part, 'element') else None
        if root is None:
            from lxml import etree
            root = etree.fromstring(part.blob)
        for kind in notes:
            for n in root.iter(qn(f'w:{kind}')):
                if n.get(qn('w:type')) in (None, 'normal'):
                    notes[kind] += 1
        comments += sum(1 for _ in root.iter(qn('w:comment')))
        # A fallback shows again what its choice shows.
        pictures += sum(1 for b in root.iter(qn('a:blip')) if b.get(qn('r:embed')) and not in_fallback(b))
        pictures += sum(1 for b in root.iter('{urn:schemas-microsoft-com:vml}imagedata')
                        if b.get(qn('r:id')) and not in_fallback(b))
    return [f'count footnotes={notes["footnote"]} endnotes={notes["endnote"]} comments={comments} '
            f'pictures={pictures}']


def styles(d):
    out = []
    for st in sorted(d.styles, key=lambda st: st.style_id):
        if st.type not in (WD_STYLE_TYPE.PARAGRAPH, WD_STYLE_TYPE.CHARACTER):
            continue
        based = st.base_style.style_id if st.base_style is not None else '-'
        out.append(f'style {st.style_id} based={based}')
    return out


for path in sys.argv[1:]:
    d = Document(path)
    print(f'file {os.path.basename(path)}')
    for p in d.element.body.iter(qn('w:p')):
        e = p.getparent()
        while e is not None and e.tag not in (qn('w:tbl'), qn('w:txbxContent'), qn('w:body')):
            e = e.getparent()
        if e is not None and e.tag == qn('w:body'):
            print(paragraph(p, d))
    for t in d.tables:
        print('\n'.join(table(t, 0)))
    for s in d.sections:
        print(section(s))
    print('\n'.join(styles(d) + counts(d)))
