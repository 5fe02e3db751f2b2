# Compares elements written by to_xml with their source elements, read by lxml:
#   compare_to_xml.py MANIFEST URI_MAP
# MANIFEST lines: source part file, tab, child-index path ("" for the root,
# "0/3" for the root's first element's fourth element), tab, written file.
# URI_MAP lines: URI, tab, the URI its canonical prefix writes (a Strict URI
# maps to its Transitional counterpart). Prints one line per difference.
import sys
from lxml import etree

uri_map = {}
for line in open(sys.argv[2], encoding='utf-8'):
    a, b = line.rstrip('\n').split('\t')
    uri_map[a] = b


def canon(tag):
    if tag.startswith('{'):
        uri, local = tag[1:].split('}', 1)
        return '{' + uri_map.get(uri, uri) + '}' + local
    return tag


def shape(e):
    attrs = sorted((canon(k), v) for k, v in e.attrib.items())
    kids = [c for c in e if isinstance(c.tag, str)]
    texts = [e.text or ''] + [c.tail or '' for c in e if isinstance(c.tag, str)]
    return (canon(e.tag), attrs, ''.join(texts) if len(kids) == 0 else texts, [shape(c) for c in kids])


parser = etree.XMLParser(resolve_entities=False, huge_tree=True, remove_comments=True, remove_pis=True)
sources = {}
bad = 0
for line in open(sys.argv[1], encoding='utf-8'):
    src, path, out = line.rstrip('\n').split('\t')
    if src not in sources:
        sources[src] = etree.parse(src, parser).getroot()
    e = sources[src]
    for i in filter(None, path.split('/')):
        e = [c for c in e if isinstance(c.tag, str)][int(i)]
    written = etree.parse(out, parser).getroot()
    if shape(e) != shape(written):
        bad += 1
        print(f'{src} [{path}] differs from {out}')
print(f'{bad} differences')
sys.exit(1 if bad else 0)
