// HyperFormula side of bench-calc-engine: same sheet, same measurements.
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

const [file, name, edit] = process.argv.slice(2);
const data = [];
let formulas = 0;
for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
  if (!line) continue;
  const [r, c, ...rest] = line.split('\t');
  const text = rest.join('\t');
  const row = Number(r), col = Number(c);
  while (data.length <= row) data.push([]);
  data[row][col] = text.startsWith('=') ? text : Number(text);
  if (text.startsWith('=')) formulas++;
}
global.gc && global.gc();
const before = process.memoryUsage();
let t0 = performance.now();
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3', useArrayArithmetic: true });
const load = performance.now() - t0;
// Live heap on both sides: the collector runs before each reading, as our
// side counts the bytes held by allocations in use.
global.gc && global.gc();
const after = process.memoryUsage();
let full = Infinity;
for (let i = 0; i < 3; i++) {
  t0 = performance.now();
  hf.rebuildAndRecalculate();
  full = Math.min(full, performance.now() - t0);
}
const m = /^([A-Z]+)(\d+)$/.exec(edit);
let col = 0;
for (const ch of m[1]) col = col * 26 + ch.charCodeAt(0) - 64;
t0 = performance.now();
const changes = hf.setCellContents({ sheet: 0, row: Number(m[2]) - 1, col: col - 1 }, [[5]]);
const editMs = performance.now() - t0;
const bytes = (after.heapUsed + after.external + after.arrayBuffers) - (before.heapUsed + before.external + before.arrayBuffers);
console.log(
  `hyperfml  ${name.padEnd(6)} formulas ${String(formulas).padStart(8)}  load+calc ${load.toFixed(1).padStart(8)} ms  ` +
  `full recalc ${full.toFixed(1).padStart(8)} ms  edit ${editMs.toFixed(2).padStart(7)} ms (${changes.length} changed)  ` +
  `memory ${(bytes / formulas).toFixed(0).padStart(6)} B/formula`);
