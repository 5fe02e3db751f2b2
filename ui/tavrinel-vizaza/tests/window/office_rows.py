#!/usr/bin/python3
"""The rows of a window walk that LibreOffice decides, made after the walk
under the office's lock (window_rows.office_row): each kept call made on its
kept files.

usage: office_rows.py PROGRAM FONTS PEER FOLDER (the walk's own arguments first;
       the folder the walk's TAVRINEL_OFFICE_LATER names, which it keeps apart
       for each CTest run)

Prints one line a row; ends with 1 when a row fails or the walk left none,
77 when the walk was skipped (it makes the folder once its tools are there).
"""
import importlib.util
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as w  # noqa: E402


def main(folder):
    os.environ["TAVRINEL_OFFICE_LATER"] = folder
    folder = w.office_later()
    if not os.path.isdir(folder):
        print("skipped: the walk made no folder " + folder)
        return 77
    jobs = sorted(os.path.join(folder, d, "job.json") for d in os.listdir(folder))
    if not jobs:
        w.check("the window's walk left rows for LibreOffice", False, folder)
    for path in jobs:
        with open(path, encoding="utf-8") as f:
            job = json.load(f)
        spec = importlib.util.spec_from_file_location(os.path.basename(job["module"])[:-3], job["module"])
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        with tempfile.TemporaryDirectory() as scratch:
            ok, detail = getattr(module, job["function"])(scratch, job["files"], *job["args"])
        w.check(job["row"], ok, detail)
    shutil.rmtree(folder, ignore_errors=True)
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[4]))
