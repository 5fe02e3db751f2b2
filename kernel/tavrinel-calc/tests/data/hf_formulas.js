// Evaluates many formulas over one sheet with HyperFormula: the sheet is
// built once and each formula in turn is written to one cell.
// Input (file named on the command line): lines "A1<TAB>content" for the
// sheet, a line "----", then one case per line: "cell<TAB>read<TAB>formula"
// (the cell the formula goes in, the cell read back). Output: one result per
// case, as hf_eval.js prints them.
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

function cellIndex(a1) {
  const m = /^([A-Z]+)(\d+)$/.exec(a1);
  let col = 0;
  for (const ch of m[1]) col = col * 26 + (ch.charCodeAt(0) - 64);
  return { sheet: 0, row: Number(m[2]) - 1, col: col - 1 };
}

function show(v) {
  if (v === null || v === undefined) return 'x';
  if (typeof v === 'number') return 'n ' + v.toPrecision(17);
  if (typeof v === 'boolean') return 'b ' + (v ? 'TRUE' : 'FALSE');
  if (typeof v === 'string') return 's ' + JSON.stringify(v);
  if (v.value !== undefined) return 'e ' + v.value;
  return '? ' + String(v);
}

// HyperFormula spells the logical constants as calls: TRUE() and FALSE().
function bareLogicals(formula) {
  return formula.split('"').map((part, i) => (i % 2 ? part : part.replace(/\b(TRUE|FALSE)\b(?!\()/g, '$1()'))).join('"');
}

const config = { licenseKey: 'gpl-v3', useArrayArithmetic: true, smartRounding: false };
const [sheetPart, casePart] = fs.readFileSync(process.argv[2], 'utf8').split('\n----\n');
const data = [];
for (const line of sheetPart.split('\n').filter((l) => l.length)) {
  const [where, text] = line.split('\t');
  const at = cellIndex(where);
  while (data.length <= at.row) data.push([]);
  const row = data[at.row];
  while (row.length <= at.col) row.push(null);
  row[at.col] = text;
}
const hf = HyperFormula.buildFromArray(data, config);
const out = [];
for (const line of casePart.split('\n').filter((l) => l.length)) {
  const [where, read, formula] = line.split('\t');
  const at = cellIndex(where);
  hf.setCellContents(at, [[bareLogicals(formula)]]);
  out.push(show(hf.getCellValue(cellIndex(read))));
  hf.setCellContents(at, [[null]]);
}
process.stdout.write(out.join('\n') + '\n');
