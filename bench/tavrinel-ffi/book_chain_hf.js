// HyperFormula side of bench-ffi-book: a number feeding a chain of formulas, retyped.
const path = require('path');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));
const [chain, rounds] = process.argv.slice(2).map(Number);
const data = [[1]];
for (let r = 1; r <= chain; r++) data.push([`=A${r}+1`]);
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3' });
const times = [];
for (let i = 0; i < rounds; i++) {
  const t0 = performance.now();
  hf.setCellContents({ sheet: 0, row: 0, col: 0 }, [[i + 2]]);
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
console.log(`hyperformula setCellContents feeding ${chain} formulas: ${times[Math.floor(rounds / 2)].toFixed(3)} ms`);
