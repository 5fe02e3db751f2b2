#!/usr/bin/python3
"""The edit scripts of the book-edits fuzz target, replayed with their
results saved: openpyxl must load every saved workbook.
Usage: book_edits_fuzz_saves.py <tavrinel-ffi-tests> <corpus folder> <folder>"""
import os
import shutil
import subprocess
import sys

import openpyxl


def main():
    program, corpus, folder = sys.argv[1:4]
    out = os.path.join(folder, "edit-saves")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    env = dict(os.environ, TAVRINEL_FUZZ_SAVE_DIR=out)
    done = subprocess.run([program, "--fuzz-replay", "book-edits", corpus], env=env)
    faults = [] if done.returncode == 0 else [f"replay ended with {done.returncode}"]
    saved = sorted(n for n in os.listdir(out) if n.endswith(".xlsx"))
    if len(saved) < len(os.listdir(corpus)):
        faults.append(f"{len(saved)} files saved for {len(os.listdir(corpus))} scripts")
    for name in saved:
        try:
            wb = openpyxl.load_workbook(os.path.join(out, name))
            for ws in wb.worksheets:
                list(ws.merged_cells.ranges)
                # The stored cells only: a script may write the sheet's far corner.
                for cell in list(ws._cells.values()):
                    _ = cell.value, cell.comment, cell.hyperlink
        except Exception as e:  # any failure to read is a fault of the writer
            faults.append(f"{name}: {e!r}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
