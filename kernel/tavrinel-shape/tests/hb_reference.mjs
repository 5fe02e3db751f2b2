// Shapes runs with harfbuzzjs, a second shaper build the tests compare with.
//   node hb_reference.mjs DEPS_DIR < requests
// One request per line, tab-separated: font file, text as hex UTF-8, script
// (ISO 15924 or "-"), direction ("ltr", "rtl" or "-"), language, features
// ("kern=0,liga=0" or "-"). One line of JSON per request, in the form
// hb-shape --output-format=json --no-glyph-names --utf8-clusters gives.
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { pathToFileURL } from "node:url";

const deps = process.argv[2];
const hb = await import(pathToFileURL(path.join(deps, "node_modules", "harfbuzzjs", "dist", "index.mjs")).href);

const fonts = new Map();
function font(file) {
  if (!fonts.has(file)) {
    const bytes = fs.readFileSync(file);
    const face = new hb.Face(new hb.Blob(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)));
    fonts.set(file, new hb.Font(face));
  }
  return fonts.get(file);
}

const rl = readline.createInterface({ input: process.stdin });
for await (const line of rl) {
  if (!line) continue;
  const [file, hex, script, direction, language, features] = line.split("\t");
  const text = Buffer.from(hex, "hex");
  const buffer = new hb.Buffer();
  // Clusters are UTF-8 byte offsets, as the shaper under test reports them.
  const decoded = text.toString("utf8");
  let offset = 0;
  for (const ch of decoded) {
    buffer.add(ch.codePointAt(0), offset);
    offset += Buffer.byteLength(ch, "utf8");
  }
  buffer.guessSegmentProperties();
  if (script !== "-") buffer.setScript(script);
  if (direction !== "-") buffer.setDirection(direction);
  buffer.setLanguage(language);
  const list = features === "-" ? [] : features.split(",").map((f) => hb.Feature.fromString(f));
  hb.shape(font(file), buffer, list);
  const out = buffer.getGlyphInfosAndPositions().map((g) => ({
    g: g.codepoint, cl: g.cluster, dx: g.xOffset, dy: g.yOffset, ax: g.xAdvance, ay: g.yAdvance,
  }));
  console.log(JSON.stringify(out));
  buffer.destroy?.();
}
