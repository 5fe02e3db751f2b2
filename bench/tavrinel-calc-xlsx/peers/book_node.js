// The benchmark book written with SheetJS (XLSX.write) or ExcelJS's streaming
// writer: prints "seconds peak_kib". node book_node.js sheetjs|exceljs OUT
const fs = require("fs");
const ROWS = 100000, COLS = 10, STYLES = 20, NOTES = 10000, RULES = 1000;
const which = process.argv[2], out = process.argv[3];

function value(r, c) {
  if (c < 4) return r * 0.5 + c;
  if (c < 6) return "repeated " + (r % 100);
  if (c < 8) return "distinct " + (r * COLS + c);
  return null;
}

function peak() {
  return Math.round(process.resourceUsage().maxRSS);
}

async function main() {
  const start = process.hrtime.bigint();
  if (which === "sheetjs") {
    const XLSX = require("xlsx");
    const ws = {};
    for (let r = 0; r < ROWS; ++r)
      for (let c = 0; c < COLS; ++c) {
        const ref = XLSX.utils.encode_cell({ r, c });
        const v = value(r, c);
        const z = "0." + "0".repeat(((r + c) % STYLES) % 5);
        if (c === 8) ws[ref] = { t: "n", v: r + 1.5, f: `A${r + 1}+B${r + 1}`, z };
        else if (c === 9) ws[ref] = { t: "n", v: 0, f: `SUM(A${r + 1}:D${r + 1})`, z };
        else ws[ref] = typeof v === "number" ? { t: "n", v, z } : { t: "s", v };
      }
    ws["!ref"] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: ROWS - 1, c: COLS - 1 } });
    const notes = {};
    for (let k = 0; k < NOTES; ++k) notes[`A${k + 1}`] = { t: "z", c: [{ a: "a" + (k % 7), t: "note " + k }] };
    notes["!ref"] = `A1:B${NOTES}`;
    const wb = { SheetNames: ["Data", "Notes"], Sheets: { Data: ws, Notes: notes } };
    fs.writeFileSync(out, XLSX.write(wb, { type: "buffer", bookType: "xlsx", compression: true }));
  } else {
    const ExcelJS = require("exceljs");
    const wb = new ExcelJS.stream.xlsx.WorkbookWriter({ filename: out, useSharedStrings: true, useStyles: true });
    const ws = wb.addWorksheet("Data");
    for (let r = 0; r < ROWS; ++r) {
      const row = ws.getRow(r + 1);
      for (let c = 0; c < COLS; ++c) {
        const cell = row.getCell(c + 1);
        const i = (r + c) % STYLES;
        if (c === 8) cell.value = { formula: `A${r + 1}+B${r + 1}`, result: r + 1.5 };
        else if (c === 9) cell.value = { formula: `SUM(A${r + 1}:D${r + 1})`, result: 0 };
        else cell.value = value(r, c);
        cell.numFmt = "0." + "0".repeat(i % 5);
        cell.font = { bold: i % 2 === 1, color: { argb: "FF" + (i * 4099).toString(16).padStart(6, "0").toUpperCase() } };
      }
      row.commit();
    }
    ws.commit();
    const notes = wb.addWorksheet("Notes");
    for (let k = 0; k < RULES; ++k)
      notes.addConditionalFormatting({
        ref: `B${k + 1}`,
        rules: [{ type: "cellIs", operator: "greaterThan", formulae: [k], style: { font: { color: { argb: "FFFF0000" } } } }],
      });
    for (let k = 0; k < NOTES; ++k) {
      const row = notes.getRow(k + 1);
      row.getCell(1).note = "note " + k;
      row.commit();
    }
    notes.commit();
    await wb.commit();
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(seconds.toFixed(3) + " " + peak());
}
main();
