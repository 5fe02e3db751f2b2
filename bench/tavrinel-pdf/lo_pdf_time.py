#!/usr/bin/python3
"""LibreOffice Writer's time to export a DOCX file as PDF/A-2, its start-up
left out.

  lo_pdf_time.py BOOK.docx EMPTY.docx ROUNDS
      prints three numbers: the start-up (launch to the empty document
      exported), the median export of BOOK over ROUNDS copies, in seconds,
      and the size of BOOK's PDF in bytes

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

FILTER = 'pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"}}'


def main(book, empty, rounds):
    work = tempfile.mkdtemp(prefix="bench-lo-pdf-")
    try:
        inputs = [os.path.join(work, "0-empty.docx")]
        shutil.copyfile(empty, inputs[0])
        for i in range(rounds):
            inputs.append(os.path.join(work, "%d-book.docx" % (i + 1)))
            shutil.copyfile(book, inputs[-1])
        out = os.path.join(work, "out")
        start = time.time_ns()
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                        "--convert-to", FILTER, "--outdir", out] + inputs,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        pdfs = [os.path.join(out, os.path.basename(i)[:-5] + ".pdf") for i in inputs]
        done = [os.stat(p).st_mtime_ns for p in pdfs]
        startup = (done[0] - start) / 1e9
        books = [(done[i] - done[i - 1]) / 1e9 for i in range(1, len(done))]
        print("%.6f %.6f %d" % (startup, statistics.median(books), os.path.getsize(pdfs[1])))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
