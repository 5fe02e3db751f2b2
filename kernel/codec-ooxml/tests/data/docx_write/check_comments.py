#!/usr/bin/python3
"""What lxml and python-docx read of the comments of each DOCX in a folder.

Per file: "file NAME"; "opened" when python-docx opens it; one line
"comment ID PARENT DONE" per w15:commentEx in order, where ID is the w:id of
the comment whose last paragraph (in document order, text boxes included)
carries the entry's w14:paraId, and PARENT the w:id of the comment named by
w15:paraIdParent ("-" for none); "error TEXT" for an entry that matches no
comment's last paragraph, or a w14:paraId that is not on a last paragraph.
"""
import os
import sys
import zipfile

import docx
from lxml import etree

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
W14 = "{http://schemas.microsoft.com/office/word/2010/wordml}"
W15 = "{http://schemas.microsoft.com/office/word/2012/wordml}"


def report(path):
    print("file " + os.path.basename(path))
    docx.Document(path)
    print("opened")
    with zipfile.ZipFile(path) as z:
        comments = etree.fromstring(z.read("word/comments.xml"))
        extended = etree.fromstring(z.read("word/commentsExtended.xml"))
    last = {}
    for comment in comments.findall(W + "comment"):
        paragraphs = list(comment.iter(W + "p"))
        for p in paragraphs[:-1]:
            if p.get(W14 + "paraId") is not None:
                print("error paraId on an inner paragraph of comment " + comment.get(W + "id"))
        para_id = paragraphs[-1].get(W14 + "paraId") if paragraphs else None
        if para_id is None:
            print("error comment %s has no paraId on its last paragraph" % comment.get(W + "id"))
            continue
        last[para_id] = comment.get(W + "id")
    for entry in extended.findall(W15 + "commentEx"):
        para_id = entry.get(W15 + "paraId")
        if para_id not in last:
            print("error commentEx %s names no last paragraph" % para_id)
            continue
        parent = entry.get(W15 + "paraIdParent")
        if parent is not None and parent not in last:
            print("error paraIdParent %s names no comment" % parent)
            continue
        print("comment %s %s %s" % (last[para_id], last[parent] if parent else "-", entry.get(W15 + "done")))


for name in sorted(os.listdir(sys.argv[1])):
    if name.endswith(".docx"):
        try:
            report(os.path.join(sys.argv[1], name))
        except Exception as e:  # noqa: BLE001 - every failure is a finding
            print("error %s" % e)
