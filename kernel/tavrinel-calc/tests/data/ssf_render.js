// Renders (code, value) pairs with the npm package ssf, one result per line.
// Input (file named on the command line), one case a line:
//   n<TAB>code as JSON<TAB>number     or     t<TAB>code as JSON<TAB>text as JSON
// Output: the rendered text as JSON, or "!" and the message when ssf refuses.
const path = require('path');
const fs = require('fs');
const SSF = require(path.join(process.env.DEPS_DIR, 'node_modules', 'ssf'));

const out = [];
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (!line) continue;
  const [kind, code, value] = line.split('\t');
  try {
    const v = kind === 'n' ? Number(value) : JSON.parse(value);
    out.push(JSON.stringify(SSF.format(JSON.parse(code), v)));
  } catch (e) {
    out.push('!' + String(e.message).replace(/\n/g, ' '));
  }
}
process.stdout.write(out.join('\n') + '\n');
