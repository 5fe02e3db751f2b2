// Every PDF in a folder through pdf.js: each page's operator list and text
// content load with no warning (verbosity at warnings), and the text content
// is the run texts given to the pages (NAME.txt, white space aside; not for
// a NAME.pdfjs-no-text, whose text only ActualText gives back, which pdf.js's
// text content does not read).
//   node pdf_check.mjs DEPS_DIR FOLDER
import fs from "node:fs";
import path from "node:path";

const [depsDir, folder] = process.argv.slice(2);
const pdfjs = await import(path.join(depsDir, "node_modules/pdfjs-dist/legacy/build/pdf.mjs"));

const warnings = [];
const log = console.log;
console.log = (...args) => warnings.push(args.join(" "));
console.warn = console.log;

// pdf.js also leaves out the object replacement character.
const squeeze = (s) => s.replace(/[\s\u202a-\u202e\u2066-\u2069\ufffc]+/gu, "");
// A face of 65,535 glyphs leaves pdf.js's font converter no slot to copy
// glyph 0 into; it says so and draws the font all the same.
const KNOWN = ["Warning: Not enough space in charstrings to duplicate first glyph."];
const faults = [];
const files = fs.readdirSync(folder).filter((f) => f.endsWith(".pdf")).sort();
for (const file of files) {
    const name = file.slice(0, -4);
    warnings.length = 0;
    try {
        const data = new Uint8Array(fs.readFileSync(path.join(folder, file)));
        const doc = await pdfjs.getDocument({ data, verbosity: pdfjs.VerbosityLevel.WARNINGS, useSystemFonts: false })
            .promise;
        let text = "";
        for (let p = 1; p <= doc.numPages; ++p) {
            const page = await doc.getPage(p);
            await page.getOperatorList();
            const content = await page.getTextContent();
            text += content.items.map((item) => item.str || "").join("");
        }
        const wantFile = path.join(folder, name + ".txt");
        if (fs.existsSync(wantFile) && !fs.existsSync(path.join(folder, name + ".pdfjs-no-text"))) {
            const want = squeeze(fs.readFileSync(wantFile, "utf8"));
            if (squeeze(text) !== want) faults.push(`${name}: text content ${JSON.stringify(squeeze(text).slice(0, 200))}, the runs ${JSON.stringify(want.slice(0, 200))}`);
        }
        await doc.destroy();
    } catch (e) {
        faults.push(`${name}: ${e}`);
    }
    for (const w of warnings) if (!KNOWN.includes(w)) faults.push(`${name}: ${w}`);
}
console.log = log;
for (const f of faults) console.log(f);
console.log(`${files.length} files read, ${faults.length} faults`);
process.exit(faults.length ? 1 : 0);
