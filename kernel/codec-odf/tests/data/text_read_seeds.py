#!/usr/bin/python3
"""Writes the seed corpus of the text-read fuzz target: one small content
part (and styles part after a NUL) per feature the reader handles."""
import os
import sys

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink"')


def content(body, head=''):
    return f'<office:document-content {NS}>{head}<office:body><office:text>{body}</office:text></office:body></office:document-content>'


def styles(inner):
    return f'<office:document-styles {NS}>{inner}</office:document-styles>'


AUTO_T = ('<office:automatic-styles><style:style style:name="T" style:family="text">'
          '<style:text-properties fo:font-size="150%" fo:font-weight="600" fo:language="ru" fo:country="RU"/>'
          '</style:style></office:automatic-styles>')
PARA = ('<office:styles><style:default-style style:family="paragraph"><style:text-properties fo:font-size="12pt"/>'
        '<style:paragraph-properties fo:line-height="115%"/></style:default-style>'
        '<style:style style:name="B" style:family="paragraph" style:parent-style-name="Missing">'
        '<style:paragraph-properties fo:margin-left="1cm" fo:border="0.5pt solid #000000">'
        '<style:tab-stops><style:tab-stop style:position="2cm" style:type="right" style:leader-text="."/></style:tab-stops>'
        '</style:paragraph-properties></style:style></office:styles>')
LIST = ('<office:styles><text:list-style style:name="L"><text:list-level-style-number text:level="1" style:num-suffix="."/>'
        '<text:list-level-style-bullet text:level="2" text:bullet-char="-"/></text:list-style>'
        '<text:outline-style style:name="O"><text:outline-level-style text:level="1" style:num-format="1"/></text:outline-style>'
        '</office:styles>')

SEEDS = {
    'plain': (content('<text:p>  one  two </text:p>'), None),
    'spans': (content('<text:p>a <text:span text:style-name="T"> b</text:span></text:p>', AUTO_T), None),
    'space-tab-break': (content('<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/> d</text:p>'), None),
    'links-bookmarks': (content('<text:p><text:a xlink:href="#m">x</text:a><text:bookmark-start text:name="m"/>'
                                'y<text:bookmark-end text:name="m"/></text:p>'), None),
    'fields': (content('<text:p><text:date style:data-style-name="D" text:fixed="true">1</text:date>'
                       '<text:page-number/></text:p>',
                       '<office:automatic-styles><number:date-style style:name="D"><number:day/></number:date-style>'
                       '</office:automatic-styles>'), None),
    'paragraph-styles': (content('<text:p text:style-name="B">p</text:p>'), styles(PARA)),
    'lists': (content('<text:list text:style-name="L" xml:id="a"><text:list-item><text:p>1</text:p><text:list>'
                      '<text:list-item><text:p>2</text:p></text:list-item></text:list></text:list-item></text:list>'
                      '<text:list text:continue-list="a"><text:list-item text:start-value="4"><text:p>3</text:p>'
                      '</text:list-item></text:list>'), styles(LIST)),
    'headings': (content('<text:h text:outline-level="1">h</text:h><text:h text:outline-level="2" '
                         'text:restart-numbering="true">i</text:h><text:h text:is-list-header="true">j</text:h>'),
                 styles(LIST)),
    'blocks': (content('<text:sequence-decls/><text:section text:style-name="S"><text:p>s</text:p></text:section>'
                       '<text:table-of-content><text:index-body><text:p>t</text:p></text:index-body>'
                       '</text:table-of-content><text:soft-page-break/>'), None),
    'nesting': (content('<text:section>' * 66 + '<text:p/>' + '</text:section>' * 66), None),
    'missing-style': (content('<text:p text:style-name="No"><text:span text:style-name="Gone">x</text:span></text:p>'),
                      None),
    'scripts': (content('<text:p>a</text:p>', '<office:scripts><office:script>x</office:script></office:scripts>'), None),
}


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, (c, s) in SEEDS.items():
        data = c.encode() + (b'\0' + s.encode() if s else b'')
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
