// What ExcelJS reads of the worksheets' layout, one fact a line, per file
// ("file NAME") and sheet ("sheet N"): column widths as the file states
// them, heights, rows and columns out of view, outline levels, the frozen
// pane, merges, the autofilter, the print area and titles, row breaks and
// the protection. Rows and columns are 1-based, as ExcelJS gives them.
//
// node peer_layout_exceljs.js FILE...
const ExcelJS = require('exceljs');
const path = require('path');

async function main() {
    for (const file of process.argv.slice(2)) {
        console.log('file ' + path.basename(file));
        const wb = new ExcelJS.Workbook();
        await wb.xlsx.readFile(file);
        let i = 0;
        wb.eachSheet(ws => {
            console.log('sheet ' + i++);
            const out = [];
            (ws.model.cols || []).forEach(c => {
                for (let k = c.min; k <= c.max; ++k) {
                    if (c.customWidth) out.push(`width ${k} ${c.width}`);
                    if (c.hidden) out.push(`colhidden ${k}`);
                    if (c.outlineLevel) out.push(`collevel ${k} ${c.outlineLevel}`);
                    if (c.collapsed) out.push(`colcollapsed ${k}`);
                }
            });
            ws.eachRow({includeEmpty: true}, (r, k) => {
                if (r.height !== undefined) out.push(`height ${k} ${r.height}`);
                if (r.hidden) out.push(`rowhidden ${k}`);
                if (r.outlineLevel) out.push(`rowlevel ${k} ${r.outlineLevel}`);
                if (r.collapsed) out.push(`rowcollapsed ${k}`);
            });
            for (const v of ws.views || [])
                if (v.state === 'frozen') out.push(`frozen ${v.xSplit || 0} ${v.ySplit || 0} ${v.topLeftCell}`);
            for (const m of ws.model.merges || []) out.push('merge ' + m);
            if (ws.autoFilter) out.push('autofilter ' + JSON.stringify(ws.autoFilter));
            if (ws.pageSetup.printArea) out.push('printarea ' + ws.pageSetup.printArea);
            if (ws.pageSetup.printTitlesRow) out.push('titlerows ' + ws.pageSetup.printTitlesRow);
            if (ws.pageSetup.printTitlesColumn) out.push('titlecols ' + ws.pageSetup.printTitlesColumn);
            for (const b of ws.rowBreaks || []) out.push('rowbreak ' + JSON.stringify(b));
            const p = ws.sheetProtection;
            if (p && Object.keys(p).length)
                out.push('protected ' + Object.keys(p).sort().map(k => k + '=' + p[k]).join(' '));
            out.sort().forEach(l => console.log(l));
        });
    }
}

main().catch(e => {
    console.error(e.message);
    process.exit(1);
});
