// Finds the canonical combining classes of characters new in Unicode 17.0,
// which no 17.0 data package lists, by asking the runtime's own 17.0
// normalizer: canonical reordering moves a mark before a preceding mark of a
// higher class, so comparing a character with one reference mark per known
// class pins its class down. Input on stdin:
//   {"references": [[class, codePoint]...], "candidates": [codePoint...]}
// Output: {"codePoint": class} for every candidate, or an error on stderr.
import fs from 'node:fs';

if (process.versions.unicode !== '17.0') {
  console.error(`ccc17: this node implements Unicode ${process.versions.unicode}, not 17.0`);
  process.exit(1);
}
const input = JSON.parse(fs.readFileSync(0, 'utf8'));
const chr = String.fromCodePoint;
const reorders = (first, second) => ('a' + chr(first) + chr(second)).normalize('NFD') === 'a' + chr(second) + chr(first);
const out = {};
for (const c of input.candidates) {
  if (chr(c).normalize('NFD') !== chr(c)) {
    console.error(`ccc17: U+${c.toString(16)} decomposes; its class cannot be probed`);
    process.exit(1);
  }
  let zero = true;
  let found = null;
  for (const [cls, r] of input.references) {
    const after = reorders(c, r);
    const before = reorders(r, c);
    if (after || before) zero = false;
    if (!after && !before) found = found ?? cls;
  }
  if (zero) {
    out[c] = 0;
  } else if (found !== null) {
    // Neither order reorders against this reference: same class.
    out[c] = found;
  } else {
    console.error(`ccc17: U+${c.toString(16)} has a class no known character has`);
    process.exit(1);
  }
}
process.stdout.write(JSON.stringify(out));
