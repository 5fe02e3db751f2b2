// HyperFormula side of bench-calc-numeric: same sheet, same measurements.
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

const [file, name, runs] = process.argv.slice(2);
const data = [];
for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
  if (!line) continue;
  const [r, c, ...rest] = line.split('\t');
  const text = rest.join('\t');
  const row = Number(r), col = Number(c);
  while (data.length <= row) data.push([]);
  const n = Number(text);
  data[row][col] = text.startsWith('=') || text === '' || Number.isNaN(n) ? text.replace(/\bTRUE\b/g, 'TRUE()') : n;
}
let t0 = performance.now();
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3', useArrayArithmetic: true, maxRows: 1048576 });
const first = performance.now() - t0;
const times = [];
for (let i = 0; i < Number(runs); i++) {
  t0 = performance.now();
  hf.rebuildAndRecalculate();
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
const last = hf.getCellValue({ sheet: 0, row: data.length - 1, col: name === 'aggregates' ? 3 : 2 });
console.log(
  `hyperfml  ${name.padEnd(12)} load+calc ${first.toFixed(1).padStart(9)} ms  full recalc ${times[times.length >> 1]
    .toFixed(1).padStart(9)} ms (median of ${runs})  last value ${typeof last === 'number' ? last.toFixed(6) : JSON.stringify(last)}`);
