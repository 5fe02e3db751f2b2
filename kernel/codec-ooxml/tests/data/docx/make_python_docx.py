# Makes DOCX files with python-docx for the reader's comparison tests:
#   /usr/bin/python3 make_python_docx.py OUT_DIR
# runs.docx: every direct run property python-docx sets; styles.docx: styles
# with based-on chains; tables.docx: merged cells; sections.docx: several
# sections with sizes, margins and orientation; numbered.docx: list paragraphs.
import sys
from docx import Document
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK, WD_COLOR_INDEX, WD_LINE_SPACING, WD_UNDERLINE
from docx.shared import Cm, Inches, Pt, RGBColor

out = sys.argv[1]


def runs():
    d = Document()
    p = d.add_paragraph()
    p.add_run('plain ')
    p.add_run('bold ').bold = True
    p.add_run('not bold ').bold = False
    p.add_run('italic ').italic = True
    r = p.add_run('underlined ')
    r.underline = True
    r = p.add_run('double ')
    r.underline = WD_UNDERLINE.DOUBLE
    r = p.add_run('no underline ')
    r.underline = False
    r = p.add_run('struck ')
    r.font.strike = True
    r = p.add_run('caps ')
    r.font.all_caps = True
    r = p.add_run('sized ')
    r.font.size = Pt(17)
    r = p.add_run('half ')
    r.font.size = Pt(10.5)
    r = p.add_run('red ')
    r.font.color.rgb = RGBColor(0xC0, 0x10, 0x20)
    for colour in (WD_COLOR_INDEX.YELLOW, WD_COLOR_INDEX.BRIGHT_GREEN, WD_COLOR_INDEX.DARK_BLUE, WD_COLOR_INDEX.GRAY_25):
        r = p.add_run('lit ')
        r.font.highlight_color = colour
    r = p.add_run('font ')
    r.font.name = 'Liberation Serif'
    r = p.add_run('mixed')
    r.bold = True
    r.italic = True
    r.font.size = Pt(9)
    r.font.name = 'DejaVu Sans'
    r.font.color.rgb = RGBColor(0, 0x80, 0)
    p2 = d.add_paragraph('centred', style=None)
    p2.alignment = WD_ALIGN_PARAGRAPH.CENTER
    p3 = d.add_paragraph('right and indented')
    p3.alignment = WD_ALIGN_PARAGRAPH.RIGHT
    f = p3.paragraph_format
    f.left_indent = Inches(0.5)
    f.right_indent = Cm(1)
    f.first_line_indent = Inches(-0.25)
    f.space_before = Pt(6)
    f.space_after = Pt(12)
    p4 = d.add_paragraph('justified, exact lines')
    p4.alignment = WD_ALIGN_PARAGRAPH.JUSTIFY
    p4.paragraph_format.line_spacing = Pt(18)
    p5 = d.add_paragraph('one and a half lines')
    p5.paragraph_format.line_spacing = 1.5
    p6 = d.add_paragraph('at least')
    p6.paragraph_format.line_spacing_rule = WD_LINE_SPACING.AT_LEAST
    p6.paragraph_format.line_spacing = Pt(20)
    p7 = d.add_paragraph()
    p7.add_run('tab\there')
    p7.add_run().add_break()
    p7.add_run('after break')
    p7.add_run().add_break(WD_BREAK.PAGE)
    d.add_paragraph('Кириллица и ещё кое-что: «ёлки»')
    d.save(f'{out}/runs.docx')


def styles():
    d = Document()
    base = d.styles.add_style('BaseStyle', WD_STYLE_TYPE.PARAGRAPH)
    base.font.size = Pt(13)
    base.font.bold = True
    middle = d.styles.add_style('MiddleStyle', WD_STYLE_TYPE.PARAGRAPH)
    middle.base_style = base
    middle.font.italic = True
    middle.paragraph_format.space_before = Pt(4)
    leaf = d.styles.add_style('LeafStyle', WD_STYLE_TYPE.PARAGRAPH)
    leaf.base_style = middle
    leaf.font.color.rgb = RGBColor(0x11, 0x22, 0x33)
    char = d.styles.add_style('Emphatic', WD_STYLE_TYPE.CHARACTER)
    char.font.underline = True
    d.add_paragraph('base', style='BaseStyle')
    d.add_paragraph('middle', style='MiddleStyle')
    p = d.add_paragraph('leaf ', style='LeafStyle')
    p.add_run('with character style', style='Emphatic')
    d.add_heading('A heading', level=1)
    d.add_heading('A sub-heading', level=2)
    d.add_paragraph('quoted', style='Quote')
    d.add_paragraph('normal')
    d.save(f'{out}/styles.docx')


def tables():
    d = Document()
    d.add_paragraph('before')
    t = d.add_table(rows=3, cols=3)
    for r in range(3):
        for c in range(3):
            t.cell(r, c).text = f'r{r}c{c}'
    t.cell(0, 0).merge(t.cell(0, 1))
    t.cell(1, 2).merge(t.cell(2, 2))
    t2 = d.add_table(rows=2, cols=2)
    t2.style = 'Table Grid'
    t2.cell(0, 0).text = 'outer'
    inner = t2.cell(1, 1).add_table(rows=1, cols=2)
    inner.cell(0, 0).text = 'inner a'
    inner.cell(0, 1).text = 'inner b'
    t3 = d.add_table(rows=3, cols=2)
    t3.cell(0, 0).merge(t3.cell(2, 1))
    t3.cell(0, 0).text = 'all four'
    d.add_paragraph('after')
    d.save(f'{out}/tables.docx')


def sections():
    d = Document()
    s = d.sections[0]
    s.page_width = Cm(21)
    s.page_height = Cm(29.7)
    s.left_margin = Cm(2)
    s.right_margin = Cm(1.5)
    s.top_margin = Cm(2.5)
    s.bottom_margin = Cm(1)
    s.header_distance = Cm(1.2)
    s.footer_distance = Cm(0.8)
    d.add_paragraph('first section')
    s2 = d.add_section(WD_SECTION.NEW_PAGE)
    s2.orientation = WD_ORIENT.LANDSCAPE
    s2.page_width, s2.page_height = Cm(29.7), Cm(21)
    s2.left_margin = Inches(0.75)
    d.add_paragraph('landscape section')
    s3 = d.add_section(WD_SECTION.CONTINUOUS)
    s3.orientation = WD_ORIENT.PORTRAIT
    s3.page_width, s3.page_height = Inches(8.5), Inches(14)
    s3.gutter = Cm(1)
    d.add_paragraph('legal section')
    s4 = d.add_section(WD_SECTION.ODD_PAGE)
    d.add_paragraph('odd page section')
    d.save(f'{out}/sections.docx')


def numbered():
    d = Document()
    d.add_paragraph('first bullet', style='List Bullet')
    d.add_paragraph('second bullet', style='List Bullet')
    d.add_paragraph('nested bullet', style='List Bullet 2')
    d.add_paragraph('first number', style='List Number')
    d.add_paragraph('second number', style='List Number')
    p = d.add_paragraph('direct numbering')
    numpr = p._p.get_or_add_pPr().get_or_add_numPr()
    numpr.get_or_add_ilvl().val = 1
    numpr.get_or_add_numId().val = 1
    d.save(f'{out}/numbered.docx')


runs()
styles()
tables()
sections()
numbered()
