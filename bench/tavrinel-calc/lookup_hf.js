// HyperFormula side of bench-calc-lookup: the same sheet (the rules of
// lookup_sheets.h), the same measurements. HyperFormula runs with its
// column index, its fast setting for lookups.
const path = require('path');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

const [name, rowsText, formulasText] = process.argv.slice(2);
const n = Number(rowsText), formulas = Number(formulasText);
const spreadKey = (i) => ((i * 7919) % n) * 3;
const sorted = name === 'vlookup-approx' || name === 'match-approx';
const data = [];
for (let i = 0; i < n; i++) {
  let a;
  if (name === 'unique') a = spreadKey(i) % Math.floor(n / 4);
  else if (name === 'sumifs') a = i % 100;
  else a = sorted ? i * 3 : spreadKey(i);
  data.push([a, i, null, null, null]);
}
let count = 0;
if (name === 'sort' || name === 'unique') {
  data[0][3] = `=${name === 'sort' ? 'SORT' : 'UNIQUE'}(A1:A${n})`;
  count = 1;
} else {
  count = name === 'sumifs' ? formulas / 100 : formulas;
  for (let j = 0; j < count; j++) {
    const R = j + 1;
    const key = sorted ? spreadKey((j * 37) % n) + 1 : name === 'sumifs' ? j % 100 : spreadKey((j * 37) % n);
    data[j][3] = key;
    const f = {
      'vlookup-exact': `=VLOOKUP(D${R},$A$1:$B$${n},2,FALSE())`,
      'xlookup-exact': `=XLOOKUP(D${R},$A$1:$A$${n},$B$1:$B$${n})`,
      'match-exact': `=MATCH(D${R},$A$1:$A$${n},0)`,
      'vlookup-approx': `=VLOOKUP(D${R},$A$1:$B$${n},2,TRUE())`,
      'match-approx': `=MATCH(D${R},$A$1:$A$${n},1)`,
      sumifs: `=SUMIFS(B:B,A:A,D${R})`,
    }[name];
    data[j][4] = f;
  }
}
let t0 = performance.now();
const hf = HyperFormula.buildFromArray(data, { licenseKey: 'gpl-v3', useColumnIndex: true, maxRows: 1048576, maxColumns: 16384 });
const first = performance.now() - t0;
let full = Infinity;
for (let i = 0; i < 2; i++) {
  t0 = performance.now();
  hf.rebuildAndRecalculate();
  full = Math.min(full, performance.now() - t0);
}
const probe = name === 'sort' || name === 'unique' ? { sheet: 0, row: 1, col: 3 } : { sheet: 0, row: 0, col: 4 };
const v = hf.getCellValue(probe);
console.log(
  `hyperfml  ${name.padEnd(14)} rows ${String(n).padStart(8)} formulas ${String(count).padStart(7)}  ` +
  `load+calc ${first.toFixed(1).padStart(9)} ms  full recalc ${full.toFixed(1).padStart(9)} ms  ` +
  `(probe ${typeof v === 'object' && v !== null ? v.value : v})`);
