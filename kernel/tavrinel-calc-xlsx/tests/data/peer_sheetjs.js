// What SheetJS reads from a workbook, one fact a line, in the form of
// peer_book.py, for the facts it reports.
//
// node peer_sheetjs.js FILE: SheetJS (cellStyles, cellFormula) gives merges,
// columns (widths passed through the reader's rule), rows, the autofilter's
// area, cell values and formulas (shared ones expanded).
const fs = require("fs");
const XLSX = require("xlsx");

const file = process.argv[2];
const out = [];

const esc = require("./unicode_escape.js");

function halfAway(x) {
  return x >= 0 ? Math.floor(x + 0.5) : -Math.floor(-x + 0.5);
}

function chars(w) {
  const px = Math.floor((w * 256 + 18) * (1 / 256) * 7);
  const c = px < 12 ? px / 12 : (px - 5) / 7;
  return (halfAway(c * 100) / 100).toFixed(2);
}

function g17(v) {
  // printf's %.17g
  let s = v.toPrecision(17);
  if (s.includes("e")) {
    let [m, e] = s.split("e");
    if (m.includes(".")) m = m.replace(/0+$/, "").replace(/\.$/, "");
    const n = parseInt(e, 10);
    return m + "e" + (n < 0 ? "-" : "+") + String(Math.abs(n)).padStart(2, "0");
  }
  if (s.includes(".")) s = s.replace(/0+$/, "").replace(/\.$/, "");
  return s;
}

function main() {
  const wb = XLSX.read(fs.readFileSync(file), { cellStyles: true, cellFormula: true });
  wb.SheetNames.forEach((name, index) => {
    const ws = wb.Sheets[name];
    out.push(`sheet ${index}`);
    for (const m of ws["!merges"] || []) out.push(`merge ${m.s.r} ${m.s.c} ${m.e.r} ${m.e.c}`);
    (ws["!cols"] || []).forEach((col, c) => {
      if (!col) return;
      if (col.width !== undefined && col.customWidth !== "0") out.push(`width ${c} ${chars(col.width)}`);
      if (col.hidden) out.push(`colhidden ${c}`);
      if (col.level) out.push(`collevel ${c} ${Math.min(col.level, 7)}`);
    });
    (ws["!rows"] || []).forEach((row, r) => {
      if (!row) return;
      if (row.hpt !== undefined) out.push(`height ${r} ${row.hpt}`);
      if (row.hidden) out.push(`rowhidden ${r}`);
      if (row.level) out.push(`rowlevel ${r} ${Math.min(row.level, 7)}`);
    });
    if (ws["!autofilter"]) {
      const a = XLSX.utils.decode_range(ws["!autofilter"].ref);
      out.push(`autofilter ${a.s.r} ${a.s.c} ${a.e.r} ${a.e.c}`);
    }
    for (const key of Object.keys(ws)) {
      if (key[0] === "!") continue;
      const cell = ws[key];
      const { r, c } = XLSX.utils.decode_cell(key);
      let value;
      if (cell.t === "n") value = `n ${g17(cell.v)}`;
      else if (cell.t === "s" || cell.t === "str") value = `s ${esc(cell.v)}`;
      else if (cell.t === "b") value = `b ${cell.v ? 1 : 0}`;
      else if (cell.t === "e") value = `e ${cell.w}`;
      else if (cell.t === "d") value = `d ${cell.v}`;
      else value = "empty";
      if (cell.t === "z" && !cell.f) continue;
      out.push(`cell ${r} ${c} ${value}`);
      if (cell.f !== undefined) out.push(`formula ${r} ${c} ${esc(cell.f)}`);
    }
  });

  console.log(out.join("\n"));
}

main();
