// Calls formulajs functions on the cases of a file and prints one result per
// line (the tokens of tests/reference_script.h). Usage: node formulajs_eval.js MODULE CASES
const fs = require('fs');
const formulajs = require(process.argv[2]);

function value(token) {
  const body = token.slice(1);
  switch (token[0]) {
    case 's': return Buffer.from(body, 'hex').toString('utf8');
    case 'n': return Number(body);
    case 'b': return body === '1';
    case 'z': return null;
    default: return undefined;
  }
}

// Dates come back as Date objects: the serial of their day and time of day.
function serial(date) {
  const days = (date.getTime() - Date.UTC(1899, 11, 30)) / 86400000;
  return days < 61 ? days - 1 : days;
}

function token(v) {
  if (v instanceof Error) return 'e' + v.message;
  if (v instanceof Date) return 'n' + serial(v);
  if (typeof v === 'number') return Number.isFinite(v) ? 'n' + v : 'e#NUM!';
  if (typeof v === 'boolean') return v ? 'b1' : 'b0';
  if (typeof v === 'string') return 's' + Buffer.from(v, 'utf8').toString('hex');
  return 'x';
}

const out = [];
for (const line of fs.readFileSync(process.argv[3], 'utf8').split('\n')) {
  if (!line) continue;
  const [name, ...args] = line.split('\t');
  const fn = name.split('.').reduce((o, part) => (o ? o[part] : undefined), formulajs);
  if (typeof fn !== 'function') {
    out.push('x');
    continue;
  }
  let r;
  try {
    r = fn(...args.map(value));
  } catch (e) {
    r = e;
  }
  out.push(token(r));
}
process.stdout.write(out.join('\n') + '\n');
