// Second readers for the peer tests, one run over a whole fixture folder:
//   node node_reference.js DIR
// DIR/png/NAME.png → NAME.png.pngjs (RGBA8; 16-bit samples keep their high
// byte, low-depth grey and its alpha scale to 8 bits) or NAME.png.pngjs-error;
// DIR/jpeg/NAME.jpg → NAME.jpg.jpegjs (RGBA8 at full size) or .jpegjs-error.
const fs = require("fs");
const path = require("path");
const { PNG } = require("pngjs");
const jpeg = require("jpeg-js");

const dir = process.argv[2];
for (const name of fs.readdirSync(path.join(dir, "png")).filter((n) => n.endsWith(".png"))) {
  const file = path.join(dir, "png", name);
  try {
    const png = PNG.sync.read(fs.readFileSync(file), { skipRescale: true });
    const out = Buffer.alloc(png.width * png.height * 4);
    const grey = png.colorType === 0 || png.colorType === 4;
    for (let i = 0; i < out.length; i++) {
      let v = png.data[i];
      if (png.depth === 16) v = v >> 8;
      else if (png.depth < 8 && grey) v = (v * 255) / ((1 << png.depth) - 1);
      out[i] = v;
    }
    fs.writeFileSync(file + ".pngjs", out);
  } catch (e) {
    fs.writeFileSync(file + ".pngjs-error", String(e.message));
  }
}
for (const name of fs.readdirSync(path.join(dir, "jpeg")).filter((n) => n.endsWith(".jpg"))) {
  const file = path.join(dir, "jpeg", name);
  try {
    const img = jpeg.decode(fs.readFileSync(file), { useTArray: true, formatAsRGBA: true });
    fs.writeFileSync(file + ".jpegjs", Buffer.from(img.data));
  } catch (e) {
    fs.writeFileSync(file + ".jpegjs-error", String(e.message));
  }
}
