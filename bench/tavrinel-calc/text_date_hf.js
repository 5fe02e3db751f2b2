// HyperFormula side of bench-calc-text-date: the same sheet, the median of
// five full recalculations.
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

const [file, name] = process.argv.slice(2);
const data = [];
let formulas = 0;
for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
  if (!line) continue;
  const [r, c, ...rest] = line.split('\t');
  const text = rest.join('\t');
  const row = Number(r), col = Number(c);
  while (data.length <= row) data.push([]);
  data[row][col] = text;
  if (text.startsWith('=')) formulas++;
}
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3', useArrayArithmetic: true });
const times = [];
for (let i = 0; i < 5; i++) {
  const t0 = performance.now();
  hf.rebuildAndRecalculate();
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
console.log(
  `hyperfml  ${name.padEnd(5)} formulas ${String(formulas).padStart(7)}  full recalc median ${times[2].toFixed(1).padStart(8)} ms  ` +
  `(min ${times[0].toFixed(1)}, max ${times[4].toFixed(1)})`);
