// Applies structural edit scripts with HyperFormula and prints every cell of
// a window of each sheet afterwards. Input (file named on the command line):
// scripts separated by a line "----"; each is lines of
//   S <name>                       a sheet, in tab order
//   C <sheet> <A1> <content>       a cell
//   O insR|delR|insC|delC <sheet> <at> <count>
//   O move <sheet> <row1> <col1> <row2> <col2> <to sheet> <row> <col>
//   O ren <sheet> <new name>
//   O rm <sheet>
// Output per script: lines "<sheet>\t<A1>\t<formula>\t<value>" for the
// non-empty cells of rows 1-20, columns A-J, then a line "----"; a script
// that HyperFormula itself fails to run gives the single line "!".
const path = require('path');
const fs = require('fs');
const { HyperFormula } = require(path.join(process.env.DEPS_DIR, 'node_modules', 'hyperformula'));

const config = { licenseKey: 'gpl-v3', useArrayArithmetic: true, smartRounding: false };

function colName(c) {
  let s = '';
  for (c += 1; c > 0; c = Math.floor((c - 1) / 26)) s = String.fromCharCode(65 + ((c - 1) % 26)) + s;
  return s;
}

function cellIndex(a1) {
  const m = /^([A-Z]+)(\d+)$/.exec(a1);
  let col = 0;
  for (const ch of m[1]) col = col * 26 + (ch.charCodeAt(0) - 64);
  return { row: Number(m[2]) - 1, col: col - 1 };
}

function show(v) {
  if (v === null || v === undefined) return 'x';
  if (typeof v === 'number') return 'n ' + String(Number(v.toPrecision(15)));
  if (typeof v === 'boolean') return 'b ' + (v ? 'TRUE' : 'FALSE');
  if (typeof v === 'string') return 's ' + JSON.stringify(v);
  if (v.value !== undefined) return 'e ' + v.value;
  return '? ' + String(v);
}

const out = [];
for (const block of fs.readFileSync(process.argv[2], 'utf8').split('\n----\n')) {
  const lines = block.split('\n').filter((l) => l.length);
  const sheets = {};
  for (const l of lines) if (l.startsWith('S ')) sheets[l.slice(2)] = [];
  for (const l of lines) {
    if (!l.startsWith('C ')) continue;
    const [, sheet, a1, ...rest] = l.split(' ');
    const at = cellIndex(a1);
    const data = sheets[sheet];
    while (data.length <= at.row) data.push([]);
    while (data[at.row].length <= at.col) data[at.row].push(null);
    data[at.row][at.col] = rest.join(' ');
  }
  const hf = HyperFormula.buildFromSheets(sheets, config);
  const id = (name) => hf.getSheetId(name);
  let failed = false;
  for (const l of lines) {
    if (!l.startsWith('O ') || failed) continue;
    const [, op, sheet, ...a] = l.split(' ');
    const n = a.map(Number);
    try {
    if (op === 'insR') hf.addRows(id(sheet), [n[0], n[1]]);
    else if (op === 'delR') hf.removeRows(id(sheet), [n[0], n[1]]);
    else if (op === 'insC') hf.addColumns(id(sheet), [n[0], n[1]]);
    else if (op === 'delC') hf.removeColumns(id(sheet), [n[0], n[1]]);
    else if (op === 'move') {
      const s = id(sheet);
      hf.moveCells({ start: { sheet: s, row: n[0], col: n[1] }, end: { sheet: s, row: n[2], col: n[3] } },
        { sheet: id(a[4]), row: n[5], col: n[6] });
    } else if (op === 'ren') hf.renameSheet(id(sheet), a[0]);
    else if (op === 'rm') hf.removeSheet(id(sheet));
    } catch (e) {
      failed = true;  // an internal error of the reference: the script is not compared
    }
  }
  if (failed) {
    out.push('!', '----');
    hf.destroy();
    continue;
  }
  for (const name of hf.getSheetNames()) {
    const s = id(name);
    for (let row = 0; row < 20; ++row) {
      for (let col = 0; col < 10; ++col) {
        const addr = { sheet: s, row, col };
        const f = hf.getCellFormula(addr);
        const v = hf.getCellValue(addr);
        if (f === undefined && (v === null || v === undefined)) continue;
        out.push([name, colName(col) + (row + 1), f === undefined ? '' : f, show(v)].join('\t'));
      }
    }
  }
  out.push('----');
  hf.destroy();
}
process.stdout.write(out.join('\n') + '\n');
