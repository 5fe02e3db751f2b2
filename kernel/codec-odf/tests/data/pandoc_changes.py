#!/usr/bin/python3
"""Reads pandoc's JSON (stdin, --track-changes=all) and prints what a reader
of tracked changes, notes and comments should find, one fact a line:
  insert: all inserted text in order      delete: all deleted text in order
  note: one note's text                   comment: author | text | range
Runs of white space are one space; texts are trimmed."""
import json
import sys

doc = json.load(sys.stdin)
inserted, deleted, notes, comments = [], [], [], []
open_ranges = {}  # comment id -> index into comments


def norm(parts):
    return " ".join("".join(parts).split())


def text_of(items):
    out = []
    walk(items, out, record=False)
    return norm(out)


def walk(x, out, record=True):
    if isinstance(x, list):
        for y in x:
            walk(y, out, record)
        return
    if not isinstance(x, dict) or "t" not in x:
        return
    t, c = x["t"], x.get("c")
    if t == "Str":
        emit(c, out, record)
    elif t in ("Space", "SoftBreak", "LineBreak"):
        emit(" ", out, record)
    elif t == "Note":
        if record:
            notes.append(text_of(c))
    elif t == "Span":
        (ident, classes, attrs), content = c
        attrs = dict(attrs)
        if "comment-start" in classes:
            if record:
                open_ranges[attrs.get("id", ident)] = len(comments)
                comments.append([attrs.get("author", ""), text_of(content), []])
        elif "comment-end" in classes:
            open_ranges.pop(attrs.get("id", ident), None)
        elif "insertion" in classes or "deletion" in classes:
            target = inserted if "insertion" in classes else deleted
            inner = []
            walk(content, inner, record)
            target.append("".join(inner))
            out.append("".join(inner))
        else:
            walk(content, out, record)
    elif t in ("Para", "Plain"):
        walk(c, out, record)
        emit(" ", out, record)
    elif t == "Table":
        walk(c, out, record)
    elif isinstance(c, list):
        walk(c, out, record)


def emit(s, out, record):
    out.append(s)
    if record:
        for k in open_ranges.values():
            comments[k][2].append(s)


walk(doc["blocks"], [])
print("insert: " + norm([s + " " for s in inserted]))
print("delete: " + norm([s + " " for s in deleted]))
for n in notes:
    print("note: " + n)
for author, text, rng in comments:
    print(f"comment: {author} | {text} | {norm(rng)}")
