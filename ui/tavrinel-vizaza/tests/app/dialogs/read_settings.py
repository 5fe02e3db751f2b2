#!/usr/bin/python3
"""Prints a settings file's keys and values, one "key=value" a line, as a
plain reader of its tab-separated lines sees them."""
import sys

with open(sys.argv[1], encoding="utf-8", newline="") as f:
    for line in f.read().split("\n"):
        if not line:
            continue
        key, _, value = line.partition("\t")
        print(f"{key}={value}")
