# Opens a DOCX with python-docx once and saves it to memory several times;
# prints the median seconds of a save and the peak resident size in KiB:
#   python_docx_save.py FILE ROUNDS
import io
import resource
import statistics
import sys
import time
from docx import Document

d = Document(sys.argv[1])
times = []
for _ in range(int(sys.argv[2])):
    out = io.BytesIO()
    start = time.perf_counter()
    d.save(out)
    times.append(time.perf_counter() - start)
print(f'{statistics.median(times):.4f} {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}')
