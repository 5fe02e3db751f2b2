// What SheetJS and ExcelJS read from packages we wrote.
//
// node written_node.js FILE...: per file "file NAME", then one fact a line
// prefixed "sheetjs" or "exceljs", tab-separated; "bad ..." when a reader
// refuses the package.
const fs = require("fs");
const XLSX = require("xlsx");
const ExcelJS = require("exceljs");

function esc(s) {
  return String(s).replace(/\\/g, "\\\\").replace(/\n/g, "\\n").replace(/\t/g, "\\t");
}

function sheetjs(buf, out) {
  const wb = XLSX.read(buf, { cellFormula: true, cellStyles: true, cellNF: true });
  wb.SheetNames.forEach((name, i) => {
    const hidden = (wb.Workbook && wb.Workbook.Sheets && wb.Workbook.Sheets[i] && wb.Workbook.Sheets[i].Hidden) || 0;
    out.push(["sheetjs", "sheet", esc(name), hidden ? "hidden" : "visible"].join("\t"));
    const ws = wb.Sheets[name];
    for (const ref of Object.keys(ws).filter((k) => k[0] !== "!")) {
      const c = ws[ref];
      if (c.f !== undefined) out.push(["sheetjs", "formula", esc(name), ref, esc(c.f)].join("\t"));
      else if (c.t !== "z") {
        let v = c.v;
        if (c.t === "b") v = v ? "TRUE" : "FALSE";
        if (c.t === "e") v = c.w;
        out.push(["sheetjs", "value", esc(name), ref, c.t, esc(v)].join("\t"));
      }
      if (c.z && c.z !== "General") out.push(["sheetjs", "format", esc(name), ref, esc(c.z)].join("\t"));
    }
    for (const m of ws["!merges"] || []) out.push(["sheetjs", "merge", esc(name), XLSX.utils.encode_range(m)].join("\t"));
  });
  for (const n of (wb.Workbook && wb.Workbook.Names) || [])
    out.push(["sheetjs", "name", esc(n.Name), esc(n.Ref)].join("\t"));
}

async function exceljs(buf, out) {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(buf);
  wb.eachSheet((ws) => {
    out.push(["exceljs", "sheet", esc(ws.name), ws.state === "hidden" ? "hidden" : "visible"].join("\t"));
    ws.eachRow({ includeEmpty: false }, (row) => {
      row.eachCell({ includeEmpty: false }, (c) => {
        const v = c.value;
        if (v && typeof v === "object" && (v.formula !== undefined || v.sharedFormula !== undefined))
          out.push(["exceljs", "formula", esc(ws.name), c.address, esc(v.formula)].join("\t"));
        else if (v !== null && v !== undefined) {
          let text = v;
          if (typeof v === "boolean") text = v ? "TRUE" : "FALSE";
          else if (typeof v === "object" && v.error) text = v.error;
          else if (typeof v === "object" && v.richText) text = v.richText.map((r) => r.text).join("");
          out.push(["exceljs", "value", esc(ws.name), c.address, typeof v, esc(text)].join("\t"));
        }
        if (c.numFmt && c.numFmt !== "General") out.push(["exceljs", "format", esc(ws.name), c.address, esc(c.numFmt)].join("\t"));
        if (c.font && c.font.bold) out.push(["exceljs", "bold", esc(ws.name), c.address].join("\t"));
        if (c.note) {
          const note = typeof c.note === "string" ? c.note : c.note.texts.map((t) => t.text).join("");
          out.push(["exceljs", "comment", esc(ws.name), c.address, esc(note)].join("\t"));
        }
      });
    });
    for (const m of Object.keys(ws._merges || {}).sort())
      out.push(["exceljs", "merge", esc(ws.name), ws._merges[m].range].join("\t"));
  });
}

(async () => {
  for (const file of process.argv.slice(2)) {
    const out = ["file " + file];
    const buf = fs.readFileSync(file);
    try {
      sheetjs(buf, out);
    } catch (e) {
      out.push("bad sheetjs " + esc(e.message));
    }
    try {
      await exceljs(buf, out);
    } catch (e) {
      out.push("bad exceljs " + esc(e.message));
    }
    console.log(out.join("\n"));
  }
})();
