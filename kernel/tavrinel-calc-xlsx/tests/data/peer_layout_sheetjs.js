// What SheetJS reads of the worksheets' layout, one fact a line, per file
// ("file NAME") and sheet ("sheet N"): column widths as the file states
// them, heights, rows and columns out of view, outline levels, merges, the
// autofilter's area, the print area and titles and the protection flags.
// Rows and columns are 0-based, as SheetJS gives them.
//
// node peer_layout_sheetjs.js FILE...
const XLSX = require('xlsx');
const path = require('path');

for (const file of process.argv.slice(2)) {
    console.log('file ' + path.basename(file));
    const wb = XLSX.readFile(file, {cellStyles: true});
    const names = (wb.Workbook && wb.Workbook.Names) || [];
    wb.SheetNames.forEach((name, i) => {
        console.log('sheet ' + i);
        const ws = wb.Sheets[name];
        const out = [];
        (ws['!cols'] || []).forEach((c, k) => {
            if (!c) return;
            if (c.width !== undefined) out.push(`width ${k} ${c.width}`);
            if (c.hidden) out.push(`colhidden ${k}`);
            if (c.level) out.push(`collevel ${k} ${c.level}`);
        });
        (ws['!rows'] || []).forEach((r, k) => {
            if (!r) return;
            if (r.hpt !== undefined) out.push(`height ${k} ${r.hpt}`);
            if (r.hidden) out.push(`rowhidden ${k}`);
            if (r.level) out.push(`rowlevel ${k} ${r.level}`);
        });
        for (const m of ws['!merges'] || []) out.push('merge ' + XLSX.utils.encode_range(m));
        if (ws['!autofilter']) out.push('autofilter ' + ws['!autofilter'].ref);
        for (const n of names) {
            if (n.Sheet !== i) continue;
            if (n.Name === '_xlnm.Print_Area') out.push('printarea ' + n.Ref);
            if (n.Name === '_xlnm.Print_Titles') out.push('titles ' + n.Ref);
        }
        if (ws['!protect']) {
            const p = ws['!protect'];
            out.push('protected ' + Object.keys(p).sort().map(k => k + '=' + p[k]).join(' '));
        }
        out.sort().forEach(l => console.log(l));
    });
}
