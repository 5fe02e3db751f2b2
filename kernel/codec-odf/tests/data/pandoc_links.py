#!/usr/bin/python3
"""Reads pandoc's JSON of one document on standard input and prints the
target of every link, one a line, in document order."""
import json
import sys


def walk(node):
    if isinstance(node, dict):
        if node.get("t") == "Link":
            print(node["c"][2][0])
        for value in node.values():
            walk(value)
    elif isinstance(node, list):
        for value in node:
            walk(value)


walk(json.load(sys.stdin)["blocks"])
