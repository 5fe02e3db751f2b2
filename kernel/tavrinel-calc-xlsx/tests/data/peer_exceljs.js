// What ExcelJS reads from a workbook: the notes' texts and the raw colour
// references of each cell's font and solid fill, one fact a line:
//   note SHEET ROW COL TEXT        (backslash escapes as in peer_book.py)
//   raw SHEET ROW COL font REF fill REF   (REF: RRGGBB, theme=N, indexed=N or -)
//
// node peer_exceljs.js FILE
const ExcelJS = require('exceljs');

const esc = require("./unicode_escape.js");

function ref(c) {
    if (!c) return '-';
    if (c.argb) return c.argb.slice(-6).toUpperCase();
    if (c.theme !== undefined) return `theme=${c.theme}` + (c.tint ? `,tint=${c.tint}` : '');
    if (c.indexed !== undefined) return `indexed=${c.indexed}`;
    return '-';
}

(async () => {
    const book = new ExcelJS.Workbook();
    await book.xlsx.readFile(process.argv[2]);
    const out = [];
    book.worksheets.forEach((ws, sheet) => {
        ws.eachRow((row) => row.eachCell((cell) => {
            const at = `${sheet} ${cell.row - 1} ${cell.col - 1}`;
            if (cell.note) {
                const text = typeof cell.note === 'string' ? cell.note : cell.note.texts.map((t) => t.text).join('');
                out.push(`note ${at} ${esc(text)}`);
            }
            const solid = cell.fill && cell.fill.type === 'pattern' && cell.fill.pattern === 'solid';
            out.push(
                `raw ${at} font ${ref(cell.font && cell.font.color)} fill ${solid ? ref(cell.fill.fgColor) : '-'}`);
        }));
    });
    console.log(out.join('\n'));
})().catch((e) => {
    console.error(String(e));
    process.exit(1);
});
