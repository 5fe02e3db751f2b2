#!/usr/bin/python3
"""Reads hex-encoded XML fragments, one a line, from the file named on the
command line and prints, one a line in hex, the text lxml collects from each
by the equation-text rule written as XPath over both math namespaces: the
m:t texts in document order, matrix cells joined by tabs and rows by U+2028.
A fragment lxml cannot parse gives an empty line."""
import sys

from lxml import etree

NS = ("http://schemas.openxmlformats.org/officeDocument/2006/math",
      "http://purl.oclc.org/ooxml/officeDocument/math")
MATH = "(namespace-uri()='%s' or namespace-uri()='%s')" % NS


def named(el, local):
    return el.xpath("./*[local-name()='%s' and %s]" % (local, MATH))


def is_math(el, local):
    return bool(el.xpath("self::*[local-name()='%s' and %s]" % (local, MATH)))


def collect(el, out):
    if is_math(el, "t"):
        out.append("".join(el.xpath("./text()")))
        return
    if is_math(el, "m"):
        for r, row in enumerate(named(el, "mr")):
            if r:
                out.append("\u2028")
            for c, cell in enumerate(named(row, "e")):
                if c:
                    out.append("\t")
                collect(cell, out)
        return
    for child in el.xpath("./*"):
        collect(child, out)


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            xml = bytes.fromhex(line.strip())
            try:
                root = etree.fromstring(xml)
            except etree.XMLSyntaxError:
                print("")
                continue
            out = []
            collect(root, out)
            print("".join(out).encode("utf-8").hex())


main()
