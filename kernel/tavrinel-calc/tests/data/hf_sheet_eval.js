// Evaluates many formulas over one sheet with HyperFormula, one result line
// per formula. Input (file named on the command line): lines "A1<TAB>content"
// for the sheet, a line "----", then one formula per line. The formulas go in
// a column to the right of the sheet, so their ranges must stay left of it.
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

function cellIndex(a1) {
  const m = /^([A-Z]+)(\d+)$/.exec(a1);
  let col = 0;
  for (const ch of m[1]) col = col * 26 + (ch.charCodeAt(0) - 64);
  return { row: Number(m[2]) - 1, col: col - 1 };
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
  if (!formula.startsWith('=')) return formula;
  return formula.split('"').map((part, i) => (i % 2 ? part : part.replace(/\b(TRUE|FALSE)\b(?!\()/g, '$1()'))).join('"');
}

const config = { licenseKey: 'gpl-v3', useArrayArithmetic: true, smartRounding: false, dateFormats: ['YYYY-MM-DD', 'MM/DD/YYYY'] };
const FORMULA_COLUMN = 26;  // AA

const [sheet, formulas] = fs.readFileSync(process.argv[2], 'utf8').split('\n----\n');
const data = [];
function put(row, col, content) {
  while (data.length <= row) data.push([]);
  const r = data[row];
  while (r.length <= col) r.push(null);
  r[col] = content;
}
for (const line of sheet.split('\n').filter((l) => l.length)) {
  const tab = line.indexOf('\t');
  const at = cellIndex(line.slice(0, tab));
  put(at.row, at.col, bareLogicals(line.slice(tab + 1)));
}
const list = formulas.split('\n').filter((l) => l.length);
list.forEach((f, i) => put(i, FORMULA_COLUMN, bareLogicals(f)));
const hf = HyperFormula.buildFromArray(data, config);
const out = list.map((_, i) => show(hf.getCellValue({ sheet: 0, row: i, col: FORMULA_COLUMN })));
process.stdout.write(out.join('\n') + '\n');
