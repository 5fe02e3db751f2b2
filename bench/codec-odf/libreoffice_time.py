#!/usr/bin/python3
"""LibreOffice's time to convert an ODT file, its start-up left out.

  libreoffice_time.py FILE ROUNDS [TARGET]
                                    prints two numbers in seconds: the
                                    start-up (launch to an empty document
                                    converted) and the median conversion of
                                    FILE over ROUNDS copies to TARGET
                                    ("txt:Text" unless given)

One soffice start with a throwaway profile converts the empty document first
and then the copies, in order; each conversion's time runs from the previous
output file's write to its own.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from odf.opendocument import OpenDocumentText


def main(book, rounds, target="txt:Text"):
    suffix = "." + target.split(":")[0]
    work = tempfile.mkdtemp(prefix="bench-lo-")
    try:
        inputs = [os.path.join(work, "0-empty.odt")]
        OpenDocumentText().save(inputs[0])
        for i in range(rounds):
            inputs.append(os.path.join(work, "%d-book.odt" % (i + 1)))
            shutil.copyfile(book, inputs[-1])
        out = os.path.join(work, "out")
        start = time.time_ns()
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                        "--convert-to", target, "--outdir", out] + inputs,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        done = [os.stat(os.path.join(out, os.path.basename(i)[:-4] + suffix)).st_mtime_ns for i in inputs]
        startup = (done[0] - start) / 1e9
        books = [(done[i] - done[i - 1]) / 1e9 for i in range(1, len(done))]
        print("%.6f %.6f" % (startup, statistics.median(books)))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), *sys.argv[3:4])
