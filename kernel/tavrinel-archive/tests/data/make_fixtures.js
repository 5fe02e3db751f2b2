// Makes the compound-file fixtures of the archive tests with independent
// writers (npm packages officecrypto-tool@0.0.19 and cfb@1.2.2):
//   node make_fixtures.js plain.docx   -> encrypted.docx, storages.cfb
// encrypted.docx decrypts with msoffcrypto-tool -p secret to plain.docx.
const fs = require('fs');
const oc = require('officecrypto-tool');
const CFB = require('cfb');

fs.writeFileSync('encrypted.docx', oc.encrypt(fs.readFileSync(process.argv[2]), {password: 'secret'}));

const pattern = (n, k) => Buffer.from(Array.from({length: n}, (_, i) => (i * k + 7) & 0xFF));
const doc = CFB.utils.cfb_new();
CFB.utils.cfb_add(doc, '/\u0006DataSpaces/Version', pattern(76, 3));
CFB.utils.cfb_add(doc, '/Sub/Deeper/Payload', pattern(5000, 5));
CFB.utils.cfb_add(doc, '/OnlyStorage/x', pattern(10, 11));
CFB.utils.cfb_add(doc, '/Mixed', pattern(300, 13));
fs.writeFileSync('storages.cfb', CFB.write(doc, {type: 'buffer', fileType: 'cfb'}));
