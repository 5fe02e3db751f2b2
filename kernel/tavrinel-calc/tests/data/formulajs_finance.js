// Finance, engineering and complex-number functions computed by
// @formulajs/formulajs. Input lines "NAME|arg|arg…" (arrays "1;2;3",
// logicals TRUE/FALSE, texts "'text"); output one line per call: a number,
// "t:" and a text, or "nan" where formulajs gives no value.
const path = require('path');
const fs = require('fs');
const formulajs = require(path.join(process.env.DEPS_DIR, 'node_modules', '@formulajs', 'formulajs', 'lib', 'cjs', 'index.cjs'));

function arg(a) {
  if (a === 'TRUE' || a === 'FALSE') return a === 'TRUE';
  if (a.startsWith("'")) return a.slice(1);
  if (a.includes(';')) return a.split(';').map(Number);
  return Number(a);
}

const out = [];
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  if (!line) continue;
  const [name, ...args] = line.split('|');
  let f = formulajs;
  for (const part of name.split('.')) f = f && f[part];
  if (typeof f !== 'function') f = formulajs[name.replace(/\./g, '')];
  let v = NaN;
  try {
    v = f ? f(...args.map(arg)) : NaN;
  } catch (e) {
    v = NaN;
  }
  if (typeof v === 'string') out.push('t:' + v);
  else if (typeof v === 'number') out.push(String(v));
  else out.push('nan');
}
process.stdout.write(out.join('\n') + '\n');
