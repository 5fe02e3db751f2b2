#!/usr/bin/python3
"""The peers of bench-vizaza-edit on the same workbook: LibreOffice Calc's
setValue on A1 followed by reading B200000 (which waits for the
recalculation), and HyperFormula's setCellContents on the same sheet.
Medians of several rounds, in milliseconds."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402

path, rows, rounds, deps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]


def median(times):
    times.sort()
    return times[len(times) // 2]


office, desktop = connect(tempfile.mkdtemp(), "vizaza_edit_bench")
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                   (prop("Hidden", True),))
sheet = doc.Sheets.getByIndex(0)
times = []
for i in range(rounds):
    t0 = time.perf_counter()
    sheet.getCellByPosition(0, 0).setValue(3 + i)
    sheet.getCellByPosition(1, rows - 1).getValue()
    times.append((time.perf_counter() - t0) * 1e3)
print(f"LibreOffice setValue(A1) + read B{rows}: {median(times):.2f} ms")
doc.close(True)
office.terminate()

module = os.path.join(deps, "node_modules", "hyperformula")
if os.path.exists(os.path.join(module, "package.json")):
    script = """
const { HyperFormula } = require(process.argv[1]);
const rows = Number(process.argv[2]), rounds = Number(process.argv[3]);
const data = [];
for (let r = 1; r <= rows; r++) data.push([r === 1 ? 2 : null, `=$A$1*C${r}+D${r}`, r % 97, r % 13]);
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3', maxRows: 1048576 });
const times = [];
for (let i = 0; i < rounds; i++) {
  const t0 = performance.now();
  hf.setCellContents({ sheet: 0, row: 0, col: 0 }, [[i + 3]]);
  hf.getCellValue({ sheet: 0, row: rows - 1, col: 1 });
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
console.log(`HyperFormula setCellContents(A1) + read B${rows}: ${times[Math.floor(rounds / 2)].toFixed(2)} ms`);
"""
    out = subprocess.run(["node", "-e", script, module, str(rows), str(rounds)], capture_output=True, text=True)
    print(out.stdout.strip() or out.stderr.strip())
else:
    print("HyperFormula: not installed in " + module)
