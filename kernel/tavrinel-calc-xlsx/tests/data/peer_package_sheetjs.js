// What SheetJS reads from a workbook package, one fact a line, in the form
// of peer_package.py: sheet states, defined names (print areas as
// "printarea SHEET RANGE") and the 1904 flag.
const fs = require("fs");
const XLSX = require("xlsx");

const esc = require("./unicode_escape.js");

const wb = XLSX.read(fs.readFileSync(process.argv[2]), { type: "buffer", bookVBA: true });
const out = [];
const sheets = (wb.Workbook && wb.Workbook.Sheets) || [];
wb.SheetNames.forEach((name, i) => {
  const hidden = sheets[i] && sheets[i].Hidden;
  out.push(`sheet ${esc(name)} ${hidden ? "hidden" : "visible"}`);
});
out.push(`date1904 ${wb.Workbook && wb.Workbook.WBProps && wb.Workbook.WBProps.date1904 ? 1 : 0}`);
out.push(`vba ${wb.vbaraw ? 1 : 0}`);
for (const n of (wb.Workbook && wb.Workbook.Names) || []) {
  if (n.Name.toLowerCase() === "_xlnm.print_area") {
    out.push(`printarea ${n.Sheet} ${n.Ref.split("!").pop()}`);
    continue;
  }
  out.push(`name ${esc(n.Name)} ${n.Sheet === undefined ? "-" : n.Sheet} ${n.Hidden ? 1 : 0} ${esc(n.Ref)}`);
}
console.log(out.join("\n"));
