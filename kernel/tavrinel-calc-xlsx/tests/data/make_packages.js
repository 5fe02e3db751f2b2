// Packages written by node writers for the package reader's reference tests.
//
// node make_packages.js OUT: OUT/exceljs.xlsx (sheet states, defined names of
// both scopes, number formats, a print area) and OUT/populate.xlsm, the
// XlsxWriter macro book of make_packages.py re-saved by xlsx-populate, which
// keeps the parts it does not model.
const path = require("path");
const ExcelJS = require("exceljs");
const XlsxPopulate = require("xlsx-populate");

const out = process.argv[2];

async function exceljs() {
  const wb = new ExcelJS.Workbook();
  const a = wb.addWorksheet("Первый");
  a.getCell("A1").value = 1.5;
  a.getCell("A1").numFmt = "0.000";
  a.getCell("B1").value = 0.25;
  a.getCell("B1").numFmt = "0.00%";
  a.getCell("C1").value = new Date(Date.UTC(2024, 0, 31));
  a.getCell("C1").numFmt = "dd/mm/yyyy";
  a.getCell("D1").value = "текст";
  a.pageSetup.printArea = "A1:D4";
  const b = wb.addWorksheet("Скрытый", { state: "hidden" });
  b.getCell("A1").value = 2;
  const c = wb.addWorksheet("Очень", { state: "veryHidden" });
  c.getCell("A1").value = 3;
  wb.definedNames.add("'Первый'!$A$1", "Ставка");
  await wb.xlsx.writeFile(path.join(out, "exceljs.xlsx"));
}

async function populate() {
  const wb = await XlsxPopulate.fromFileAsync(path.join(out, "xlsxwriter.xlsm"));
  wb.sheet(0).cell("A12").value("добавлено");
  await wb.toFileAsync(path.join(out, "populate.xlsm"));
}

exceljs()
  .then(populate)
  .catch((e) => {
    console.error(e);
    process.exit(1);
  });
