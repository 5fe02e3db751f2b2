// The database functions of @formulajs/formulajs over a two-column table of
// numbers (Qty, Price), every record chosen: formulajs 4.6 ignores what a
// criterion says and keeps every record, so only "*" is asked of it.
// stdin: one case per line, "FUNCTION q1,q2,... p1,p2,...";
// stdout: one result per line, a number or an error text.
const f = require("module").createRequire(process.env.DEPS_DIR + "/")("@formulajs/formulajs");
const lines = require("fs").readFileSync(0, "utf8").split("\n").filter((l) => l.length);
for (const line of lines) {
  const [fn, qty, price] = line.split(" ");
  // formulajs takes the table and the criteria column by column.
  const database = [["Qty", ...qty.split(",").map(Number)], ["Price", ...price.split(",").map(Number)]];
  let r;
  try {
    r = f[fn](database, "Price", [["Qty", "*"]]);
  } catch (e) {
    r = e;
  }
  console.log(r instanceof Error ? r.message : typeof r === "number" ? String(r) : "?" + String(r));
}
