// HyperFormula side of bench-calc-structure: the same workbooks and edits.
const path = require('path');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

const [names, rows, runs] = process.argv.slice(2).map(Number);
const config = { licenseKey: 'gpl-v3', useArrayArithmetic: true, maxRows: 1048576 };

function rowText(r, c) {
  const R = String(r), P = String(r > 1 ? r - 1 : 1);
  switch (c) {
    case 0: return r % 97;
    case 1: return `=A${R}*2+1`;
    case 2: return `=B${R}+A${P}`;
    case 3: return `=IF(C${R}>100,C${R}-B${R},C${R}+B${R})`;
    case 4: return `=(D${R}+B${R})/2`;
    default: return `=B${R}*C${R}-D${R}+E${P}`;
  }
}

const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];

const bulk = [];
for (let run = 0; run < runs; run++) {
  const data = [];
  for (let k = 0; k < names; k++) data.push([k % 13, null]);
  const hf = HyperFormula.buildFromArray(data, config);
  const t0 = performance.now();
  // Formulas naming undefined names are refused, so names come first, then
  // the formulas that read them: the order a file reader follows.
  hf.batch(() => {
    for (let k = 0; k < names; k++) hf.addNamedExpression(`Name_${k}`, `=Sheet1!$A$${k + 1}`);
    for (let k = 0; k < names; k++) hf.setCellContents({ sheet: 0, row: k, col: 1 }, [[`=Name_${k}*2`]]);
  });
  bulk.push(performance.now() - t0);
  hf.destroy();
}

const data = [];
for (let r = 1; r <= rows; r++) {
  const line = [];
  for (let c = 0; c < 6; c++) line.push(rowText(r, c));
  data.push(line);
}
const hf = HyperFormula.buildFromArray(data, config);
const insert = [];
for (let run = 0; run < runs; run++) {
  const t0 = performance.now();
  hf.addRows(0, [0, 1]);
  insert.push(performance.now() - t0);
}
console.log(`hyperfml  define ${names} names + recalc ${median(bulk).toFixed(1).padStart(9)} ms   ` +
  `insert row at top of ${rows * 5} formulas + recalc ${median(insert).toFixed(1).padStart(8)} ms`);
