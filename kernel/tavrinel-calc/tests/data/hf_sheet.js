// Builds one sheet with HyperFormula and prints the value of every formula
// cell, in input order, as the tokens of tests/reference_script.h.
// Input (file named on the command line): lines "A1<TAB>content".
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

function cellIndex(a1) {
  const m = /^([A-Z]+)(\d+)$/.exec(a1);
  let col = 0;
  for (const ch of m[1]) col = col * 26 + (ch.charCodeAt(0) - 64);
  return { row: Number(m[2]) - 1, col: col - 1 };
}

function token(v) {
  if (v === null || v === undefined) return 'z';
  if (typeof v === 'number') return 'n' + v;
  if (typeof v === 'boolean') return v ? 'b1' : 'b0';
  if (typeof v === 'string') return 's' + Buffer.from(v, 'utf8').toString('hex');
  if (v.value !== undefined) return 'e' + v.value;
  return 'x';
}

// HyperFormula spells the logical constants as calls: TRUE() and FALSE().
function bareLogicals(formula) {
  if (!formula.startsWith('=')) return formula;
  return formula.split('"').map((part, i) => (i % 2 ? part : part.replace(/\b(TRUE|FALSE)\b(?!\()/g, '$1()'))).join('"');
}

const config = { licenseKey: 'gpl-v3', useArrayArithmetic: true, smartRounding: false };

const data = [];
const formulas = [];
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (!line) continue;
  const tab = line.indexOf('\t');
  const at = cellIndex(line.slice(0, tab));
  const content = line.slice(tab + 1);
  while (data.length <= at.row) data.push([]);
  const row = data[at.row];
  while (row.length <= at.col) row.push(null);
  row[at.col] = bareLogicals(content);
  if (content.startsWith('=')) formulas.push(at);
}
const hf = HyperFormula.buildFromArray(data, config);
process.stdout.write(formulas.map((at) => token(hf.getCellValue({ sheet: 0, ...at }))).join('\n') + '\n');
hf.destroy();
