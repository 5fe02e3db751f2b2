// Worksheet probability functions computed by @formulajs/formulajs (which
// builds on jstat), and the special functions by jstat itself. Input lines:
// "NAME|arg|arg…" (arrays as "1;2;3", logicals TRUE/FALSE, the special
// functions as "jstat:name|…"); output one value per line.
const path = require('path');
const fs = require('fs');
const modules = path.join(process.env.DEPS_DIR, 'node_modules');
const formulajs = require(path.join(modules, '@formulajs', 'formulajs', 'lib', 'cjs', 'index.cjs'));
const { jStat } = require(path.join(modules, 'jstat'));

function arg(a) {
  if (a === 'TRUE' || a === 'FALSE') return a === 'TRUE';
  if (a.includes(';')) return a.split(';').map(Number);
  return Number(a);
}

const special = {
  erfc: (x) => jStat.erfc(x),
  gamma: (x) => jStat.gammafn(x),
  ln_gamma: (x) => jStat.gammaln(x),
  gamma_p: (a, x) => jStat.lowRegGamma(a, x),
  beta_i: (x, a, b) => jStat.ibeta(x, a, b),
  norm_inv: (p) => jStat.normal.inv(p, 0, 1),
};

function find(name) {
  if (name.startsWith('jstat:')) return special[name.slice(6)];
  let f = formulajs;
  for (const part of name.split('.')) f = f && f[part];
  if (typeof f === 'function') return f;
  return formulajs[name.replace(/\./g, '')];
}

const out = [];
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  if (!line) continue;
  const [name, ...args] = line.split('|');
  const f = find(name);
  let v = NaN;
  try {
    v = f ? f(...args.map(arg)) : NaN;
  } catch (e) {
    v = NaN;
  }
  out.push(typeof v === 'number' ? String(v) : 'nan');
}
process.stdout.write(out.join('\n') + '\n');
