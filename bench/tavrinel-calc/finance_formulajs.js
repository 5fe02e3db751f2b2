// The formulajs side of bench-calc-finance: XIRR over the same 10,000 flows
// and LINEST (one predictor) over the same 100,000 rows, medians of N runs.
const path = require('path');
const fs = require('fs');
const formulajs = require(path.join(process.env.DEPS_DIR, 'node_modules', '@formulajs', 'formulajs', 'lib', 'cjs', 'index.cjs'));

const [file, runs] = [process.argv[2], Number(process.argv[3] || 5)];
const flows = [], days = [], ys = [], xs = [];
for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
  const [kind, a, b] = line.split('\t');
  if (kind === 'x') { flows.push(Number(a)); days.push(Number(b)); }
  if (kind === 'l') { ys.push(Number(a)); xs.push(Number(b)); }
}

function timed(what, f) {
  const times = [];
  let v;
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    v = f();
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  times.sort((a, b) => a - b);
  const shown = Array.isArray(v) ? JSON.stringify(v).slice(0, 40) : String(v);
  console.log(`formulajs  ${what.padEnd(28)} ${times[times.length >> 1].toFixed(1).padStart(10)} ms (median of ${runs})  result ${shown}`);
}

timed('XIRR 10,000 flows', () => formulajs.XIRR(flows, days));
timed('LINEST 100,000 x 1', () => formulajs.LINEST(ys, xs));
