# Opens a DOCX with python-docx and walks every paragraph, run and table cell
# (nested tables too), several times; prints the median seconds and the peak
# resident size in KiB:  python_docx_walk.py FILE ROUNDS
import resource
import statistics
import sys
import time
from docx import Document


def walk_tables(tables, count):
    for t in tables:
        for row in t.rows:
            for cell in row.cells:
                for p in cell.paragraphs:
                    count[0] += len(p.text)
                    for r in p.runs:
                        count[1] += 1 if r.bold else 0
                walk_tables(cell.tables, count)


times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    d = Document(sys.argv[1])
    count = [0, 0]
    for p in d.paragraphs:
        count[0] += len(p.text)
        for r in p.runs:
            count[1] += 1 if r.bold else 0
    walk_tables(d.tables, count)
    times.append(time.perf_counter() - start)
print(f'{statistics.median(times):.4f} {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}')
