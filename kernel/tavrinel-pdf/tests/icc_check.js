// The built-in sRGB profile through the icc package's parser: the header
// fields and tags it reads must be the ones the profile was built with.
const fs = require("fs");
const icc = require(process.argv[2] + "/node_modules/icc");

const got = icc.parse(fs.readFileSync(process.argv[3]));
const want = {
    version: "2.1",
    intent: "Perceptual",
    deviceClass: "Monitor",
    colorSpace: "RGB",
    connectionSpace: "XYZ",
    description: "sRGB IEC61966-2.1 (Quobrix)",
    copyright: "No copyright, use freely",
};
const faults = [];
for (const [key, value] of Object.entries(want))
    if (got[key] !== value) faults.push(`${key}: ${JSON.stringify(got[key])}`);
const white = [0x0000f6d6 / 65536, 1, 0x0000d32d / 65536];
if (!got.whitepoint || got.whitepoint.some((v, i) => Math.abs(v - white[i]) > 1e-9))
    faults.push(`whitepoint: ${JSON.stringify(got.whitepoint)}`);
for (const f of faults) console.log(f);
process.exit(faults.length ? 1 : 0);
