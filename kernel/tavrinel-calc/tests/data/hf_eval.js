// Evaluates sheets with HyperFormula and prints the value of every cell asked
// for, one line each. Input (file named on the command line): sheets
// separated by a line "----"; each is lines "A1<TAB>content" and lines "?B2"
// naming the cells to read, in the order their values are printed.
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

// Full precision, and the engine's ISO date text.
const config = { licenseKey: 'gpl-v3', useArrayArithmetic: true, smartRounding: false, dateFormats: ['YYYY-MM-DD', 'MM/DD/YYYY'] };

const text = fs.readFileSync(process.argv[2], 'utf8');
const out = [];
for (const block of text.split('\n----\n')) {
  const lines = block.split('\n').filter((l) => l.length);
  const reads = [];
  const data = [];
  for (const line of lines) {
    if (line.startsWith('?')) {
      reads.push(cellIndex(line.slice(1)));
      continue;
    }
    const tab = line.indexOf('\t');
    const at = cellIndex(line.slice(0, tab));
    while (data.length <= at.row) data.push([]);
    const row = data[at.row];
    while (row.length <= at.col) row.push(null);
    row[at.col] = bareLogicals(line.slice(tab + 1));
  }
  const hf = HyperFormula.buildFromArray(data, config);
  for (const at of reads) out.push(show(hf.getCellValue({ sheet: 0, row: at.row, col: at.col })));
  hf.destroy();
}
process.stdout.write(out.join('\n') + '\n');
