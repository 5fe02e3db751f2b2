#!/usr/bin/python3
"""Writes the seed corpora of the picture fuzz targets from the test fixtures.

    make_corpus.py

Runs tests/make_fixtures.py into a temporary folder and keeps its small
files: PNG, JPEG and GIF seeds for their decoders (the PNG and JPEG targets
read a reduction byte first), all three for info and decode_reduced; and
the committed chroma-halved-on-one-axis squares of tests/data/reduced at
reductions 2, 4 and 8, whose reduced decodes take the box path.
"""
import os
import pathlib
import shutil
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
LIMIT = 6000  # bytes; small seeds keep each fuzzing step quick

with tempfile.TemporaryDirectory() as tmp:
    subprocess.run(["/usr/bin/python3", str(HERE.parent / "tests" / "make_fixtures.py"), tmp], check=True)
    files = {kind: sorted(p for p in (pathlib.Path(tmp) / kind).iterdir()
                          if p.suffix == "." + ext and p.stat().st_size <= LIMIT)
             for kind, ext in (("png", "png"), ("jpeg", "jpg"), ("gif", "gif"))}
    for name in ("png", "jpeg", "gif", "image-info", "image-decode-reduced"):
        shutil.rmtree(CORPUS / name, ignore_errors=True)
        (CORPUS / name).mkdir(parents=True)
    for kind, paths in files.items():
        for i, p in enumerate(paths):
            data = p.read_bytes()
            prefix = bytes([i % 9]) if kind in ("png", "jpeg") else b""
            (CORPUS / kind / p.name).write_bytes(prefix + data)
            (CORPUS / "image-info" / p.name).write_bytes(data)
            (CORPUS / "image-decode-reduced" / p.name).write_bytes(bytes([(i * 7) % 70]) + data)

for layout in ("422", "440"):
    data = (HERE.parent / "tests" / "data" / "reduced" / f"squares-{layout}.jpg").read_bytes()
    for scale in (2, 4, 8):
        name = f"squares-{layout}-{scale}.jpg"
        (CORPUS / "jpeg" / name).write_bytes(bytes([scale]) + data)
        (CORPUS / "image-decode-reduced" / name).write_bytes(bytes([scale]) + data)
