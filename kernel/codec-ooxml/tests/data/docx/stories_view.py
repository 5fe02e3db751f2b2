#!/usr/bin/python3
"""Prints, for every DOCX file given, "file NAME", then python-docx's view of
each section's headers and footers (default, first page, even page; linked
ones resolved through the previous sections as python-docx does) and an lxml
reading of the comment threads in commentsExtended:
  section N header|footer default|first|even TEXT   (paragraphs joined by "|")
  comment ID parent PARENT|- done 0|1
"""
import sys
import zipfile

import docx
from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W14 = "http://schemas.microsoft.com/office/word/2010/wordml"


def text(hf):
    return "|".join(p.text for p in hf.paragraphs)


def threads(path):
    z = zipfile.ZipFile(path)
    names = set(z.namelist())
    if "word/comments.xml" not in names or "word/commentsExtended.xml" not in names:
        return
    comments = etree.fromstring(z.read("word/comments.xml"))
    by_para = {}
    ids = []
    for c in comments.findall(f"{{{W}}}comment"):
        cid = c.get(f"{{{W}}}id")
        ids.append(cid)
        paras = c.findall(f"{{{W}}}p")
        if paras and paras[-1].get(f"{{{W14}}}paraId"):
            by_para[paras[-1].get(f"{{{W14}}}paraId").upper()] = cid
    info = {cid: ("-", 0) for cid in ids}
    for e in etree.fromstring(z.read("word/commentsExtended.xml")):
        attrs = {etree.QName(k).localname: v for k, v in e.attrib.items()}
        cid = by_para.get(attrs.get("paraId", "").upper())
        if cid is None:
            continue
        parent = by_para.get(attrs.get("paraIdParent", "").upper(), "-")
        info[cid] = ("-" if parent == cid else parent, 1 if attrs.get("done", "").upper() in ("1", "TRUE") else 0)
    for cid in sorted(ids):
        print(f"comment {cid} parent {info[cid][0]} done {info[cid][1]}")


for path in sys.argv[1:]:
    print("file " + path.rsplit("/", 1)[-1])
    d = docx.Document(path)
    for i, s in enumerate(d.sections):
        for kind, hf in (
            ("header default", s.header),
            ("header first", s.first_page_header),
            ("header even", s.even_page_header),
            ("footer default", s.footer),
            ("footer first", s.first_page_footer),
            ("footer even", s.even_page_footer),
        ):
            print(f"section {i} {kind} {text(hf)}")
    threads(path)
