// SUBTOTAL and AGGREGATE of @formulajs/formulajs over plain number lists.
// stdin: one case per line, "S n v1,v2,..." or "A f o k v1,v2,..." (k "-"
// when absent); stdout: one result per line, a number or an error text.
const f = require("module").createRequire(process.env.DEPS_DIR + "/")("@formulajs/formulajs");
const lines = require("fs").readFileSync(0, "utf8").split("\n").filter((l) => l.length);
for (const line of lines) {
  const p = line.split(" ");
  let r;
  try {
    if (p[0] === "S") {
      r = f.SUBTOTAL(Number(p[1]), p[2].split(",").map(Number));
    } else {
      const values = p[4].split(",").map(Number);
      r = p[3] === "-" ? f.AGGREGATE(Number(p[1]), Number(p[2]), values) : f.AGGREGATE(Number(p[1]), Number(p[2]), values, Number(p[3]));
    }
  } catch (e) {
    r = e;
  }
  console.log(r instanceof Error ? r.message : typeof r === "number" ? String(r) : "?" + String(r));
}
