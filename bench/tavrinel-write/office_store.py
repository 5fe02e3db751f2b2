#!/usr/bin/python3
"""LibreOffice Writer storing a loaded document as its own format through
python3-uno, the reference of the autosave bench. office_store.py DOC.docx
PROFILE OUT ROUNDS prints "store seconds" (the median of ROUNDS)."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from com.sun.star.beans import PropertyValue  # noqa: E402
from office_uno import connect  # noqa: E402


def main():
    docx, profile, out, rounds = sys.argv[1:5]
    office, desktop = connect(profile, "tavrinel_store_bench")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(docx)), "_blank", 0, ())
        target = uno.systemPathToFileUrl(os.path.abspath(out))
        flt = PropertyValue()
        flt.Name = "FilterName"
        flt.Value = "writer8"
        times = []
        for _ in range(int(rounds)):
            start = time.perf_counter()
            doc.storeToURL(target, (flt,))
            times.append(time.perf_counter() - start)
        print(f"store {statistics.median(times):.9f}")
        doc.close(True)
    finally:
        office.terminate()
        try:
            office.wait(20)
        except subprocess.TimeoutExpired:
            office.kill()


if __name__ == "__main__":
    main()
