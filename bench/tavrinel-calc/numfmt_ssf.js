// ssf side of bench-numfmt: the same pairs, the median of five runs.
const path = require('path');
const fs = require('fs');
const SSF = require(path.join(process.env.DEPS_DIR, 'node_modules', 'ssf'));

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const split = lines.indexOf('--');
const codes = lines.slice(0, split);
const code = [], value = [];
for (const line of lines.slice(split + 1)) {
  if (!line) continue;
  const [c, v] = line.split('\t');
  code.push(Number(c));
  value.push(Number(v));
}
const runs = [];
let bytes = 0;
for (let k = 0; k < 5; k++) {
  bytes = 0;
  const t0 = performance.now();
  for (let i = 0; i < code.length; i++) bytes += SSF.format(codes[code[i]], value[i]).length;
  runs.push(performance.now() - t0);
}
runs.sort((a, b) => a - b);
const ms = runs[2];
console.log(`ssf       ${code.length} pairs, 50 codes: ${ms.toFixed(1).padStart(8)} ms  ${(code.length / ms / 1000).toFixed(2).padStart(6)} M pairs/s  (${bytes} UTF-16 units of text)`);
