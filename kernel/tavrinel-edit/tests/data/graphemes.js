// Reads lines of hexadecimal code points and prints, for each line, the
// grapheme boundaries Intl.Segmenter finds, as code point offsets.
const fs = require("fs");
const seg = new Intl.Segmenter("en", { granularity: "grapheme" });
const out = [];
for (const line of fs.readFileSync(process.argv[2], "utf8").split("\n")) {
  if (!line.trim()) continue;
  const cps = line.trim().split(" ").map((h) => parseInt(h, 16));
  const text = String.fromCodePoint(...cps);
  // UTF-16 index to code point index.
  const at = new Map();
  let u = 0;
  cps.forEach((c, i) => { at.set(u, i); u += c > 0xffff ? 2 : 1; });
  at.set(u, cps.length);
  const stops = [...seg.segment(text)].map((s) => at.get(s.index));
  stops.push(cps.length);
  out.push(stops.join(" "));
}
process.stdout.write(out.join("\n") + "\n");
