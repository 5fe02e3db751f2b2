// Independent encryptors and decryptors for the encryption tests, run with
// NODE_PATH pointing at the npm references (tools/deps/offcrypto.npm):
//   node reference.js officecrypto-encrypt IN OUT PASSWORD [standard]
//   node reference.js officecrypto-decrypt IN OUT PASSWORD
//   node reference.js populate-encrypt IN OUT PASSWORD
//   node reference.js populate-decrypt IN OUT PASSWORD
//   node reference.js agile IN OUT JSON      (parameters below)
//   node reference.js standard IN OUT JSON
//   node reference.js check-integrity IN PASSWORD   (prints "ok" or "bad")
// "agile" and "standard" are written here from the ECMA-376 text with node's
// own crypto, so that hash, spin count, key size, version and password can be
// chosen freely (the packages fix them).
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const CFB = require('cfb');

const [, , command, input, output, arg] = process.argv;

const le32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32LE(v >>> 0); return b; };
const le64 = (v) => { const b = Buffer.alloc(8); b.writeBigUInt64LE(BigInt(v)); return b; };
const hash = (alg, ...parts) => crypto.createHash(alg).update(Buffer.concat(parts)).digest();
const pad16 = (b) => Buffer.concat([b, Buffer.alloc((16 - (b.length % 16)) % 16)]);
const fit = (b, n) => (b.length >= n ? b.subarray(0, n) : Buffer.concat([b, Buffer.alloc(n - b.length, 0x36)]));
const aes = (mode, encrypt, key, iv, data) => {
  const name = `aes-${key.length * 8}-${mode}`;
  const c = encrypt ? crypto.createCipheriv(name, key, iv) : crypto.createDecipheriv(name, key, iv);
  c.setAutoPadding(false);
  return Buffer.concat([c.update(data), c.final()]);
};
const compound = (info, pkg) => {
  const doc = CFB.utils.cfb_new();
  CFB.utils.cfb_add(doc, '/EncryptionInfo', info);
  CFB.utils.cfb_add(doc, '/EncryptedPackage', pkg);
  return CFB.write(doc, {type: 'buffer', fileType: 'cfb'});
};
const streamOf = (file, name) => Buffer.from(CFB.find(CFB.read(file, {type: 'buffer'}), name).content);

const BLOCK = {
  verifierInput: Buffer.from([0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79]),
  verifierValue: Buffer.from([0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e]),
  keyValue: Buffer.from([0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6]),
  hmacKey: Buffer.from([0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6]),
  hmacValue: Buffer.from([0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33]),
};
const NS = 'http://schemas.microsoft.com/office/2006/';
const nodeHash = (name) => name.replace('-', '').toLowerCase();

// JSON: password, keyHash and dataHash (names as written, e.g. "SHA-1"),
// spins, keyBits, integrity (default true).
function agile(pkg, o) {
  const keyHash = nodeHash(o.keyHash), dataHash = nodeHash(o.dataHash);
  const keyBytes = o.keyBits / 8;
  const packageKey = crypto.randomBytes(keyBytes);
  const dataSalt = crypto.randomBytes(16), keySalt = crypto.randomBytes(16);
  const segments = [];
  for (let at = 0, i = 0; at < pkg.length; at += 4096, ++i) {
    const iv = hash(dataHash, dataSalt, le32(i)).subarray(0, 16);
    segments.push(aes('cbc', true, packageKey, iv, pad16(pkg.subarray(at, at + 4096))));
  }
  const stream = Buffer.concat([le64(pkg.length), ...segments]);

  let h = hash(keyHash, keySalt, Buffer.from(o.password, 'utf16le'));
  for (let i = 0; i < o.spins; ++i) h = hash(keyHash, le32(i), h);
  const seal = (block, value) => aes('cbc', true, fit(hash(keyHash, h, block), keyBytes), keySalt, pad16(value));
  const verifier = crypto.randomBytes(16);
  const b64 = (b) => b.toString('base64');
  const run = (hashName, hashSize) =>
    `saltSize="16" blockSize="16" keyBits="${o.keyBits}" hashSize="${hashSize}" cipherAlgorithm="AES" ` +
    `cipherChaining="ChainingModeCBC" hashAlgorithm="${hashName}"`;
  let integrity = '';
  if (o.integrity !== false) {
    const dataHashSize = hash(dataHash).length;
    const hmacKey = crypto.randomBytes(dataHashSize);
    const hmac = crypto.createHmac(dataHash, hmacKey).update(stream).digest();
    const ivFor = (block) => hash(dataHash, dataSalt, block).subarray(0, 16);
    integrity = `<dataIntegrity encryptedHmacKey="${b64(aes('cbc', true, packageKey, ivFor(BLOCK.hmacKey), pad16(hmacKey)))}" ` +
      `encryptedHmacValue="${b64(aes('cbc', true, packageKey, ivFor(BLOCK.hmacValue), pad16(hmac)))}"/>`;
  }
  const xml = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n' +
    `<encryption xmlns="${NS}encryption" xmlns:p="${NS}keyEncryptor/password" xmlns:c="${NS}keyEncryptor/certificate">` +
    `<keyData ${run(o.dataHash, hash(dataHash).length)} saltValue="${b64(dataSalt)}"/>` + integrity +
    `<keyEncryptors><keyEncryptor uri="${NS}keyEncryptor/password"><p:encryptedKey spinCount="${o.spins}" ` +
    `${run(o.keyHash, hash(keyHash).length)} saltValue="${b64(keySalt)}" ` +
    `encryptedVerifierHashInput="${b64(seal(BLOCK.verifierInput, verifier))}" ` +
    `encryptedVerifierHashValue="${b64(seal(BLOCK.verifierValue, hash(keyHash, verifier)))}" ` +
    `encryptedKeyValue="${b64(seal(BLOCK.keyValue, packageKey))}"/></keyEncryptor></keyEncryptors></encryption>`;
  return compound(Buffer.concat([Buffer.from([4, 0, 4, 0, 0x40, 0, 0, 0]), Buffer.from(xml)]), stream);
}

// JSON: password, keyBits (128, 192, 256), major (2, 3 or 4).
function standard(pkg, o) {
  const algId = {128: 0x660e, 192: 0x660f, 256: 0x6610}[o.keyBits];
  const salt = crypto.randomBytes(16);
  let h = hash('sha1', salt, Buffer.from(o.password, 'utf16le'));
  for (let i = 0; i < 50000; ++i) h = hash('sha1', le32(i), h);
  h = hash('sha1', h, Buffer.alloc(4));
  const derive = (fill) => { const b = Buffer.alloc(64, fill); for (let i = 0; i < 20; ++i) b[i] ^= h[i]; return hash('sha1', b); };
  const key = Buffer.concat([derive(0x36), derive(0x5c)]).subarray(0, o.keyBits / 8);
  const verifier = crypto.randomBytes(16);
  const ecb = (data) => aes('ecb', true, key, null, data);

  const header = Buffer.alloc(32 + 2);
  [0x24, 0, algId, 0x8004, o.keyBits, 0x18, 0, 0].forEach((v, i) => header.writeUInt32LE(v, 4 * i));
  const info = Buffer.concat([
    Buffer.from([o.major, 0, 2, 0]), le32(0x24), le32(header.length), header,
    le32(16), salt, ecb(verifier), le32(20), ecb(pad16(hash('sha1', verifier))),
  ]);
  return compound(info, Buffer.concat([le64(pkg.length), ecb(pad16(pkg))]));
}

// Recomputes the agile HMAC over the "EncryptedPackage" stream.
function checkIntegrity(file, password) {
  const info = streamOf(file, 'EncryptionInfo').subarray(8).toString('utf8');
  const attr = (element, name) => new RegExp(`<${element}\\b[^>]*\\b${name}="([^"]*)"`).exec(info)[1];
  const keyHash = nodeHash(attr('p:encryptedKey', 'hashAlgorithm'));
  const dataHash = nodeHash(attr('keyData', 'hashAlgorithm'));
  const keyBytes = Number(attr('p:encryptedKey', 'keyBits')) / 8;
  const keySalt = Buffer.from(attr('p:encryptedKey', 'saltValue'), 'base64');
  const dataSalt = Buffer.from(attr('keyData', 'saltValue'), 'base64');
  let h = hash(keyHash, keySalt, Buffer.from(password, 'utf16le'));
  for (let i = 0, n = Number(attr('p:encryptedKey', 'spinCount')); i < n; ++i) h = hash(keyHash, le32(i), h);
  const open = (block, name) =>
    aes('cbc', false, fit(hash(keyHash, h, block), keyBytes), keySalt, Buffer.from(attr('p:encryptedKey', name), 'base64'));
  const packageKey = open(BLOCK.keyValue, 'encryptedKeyValue').subarray(0, keyBytes);
  const size = hash(dataHash).length;
  const ivFor = (block) => hash(dataHash, dataSalt, block).subarray(0, 16);
  const field = (name, block) =>
    aes('cbc', false, packageKey, ivFor(block), Buffer.from(attr('dataIntegrity', name), 'base64')).subarray(0, size);
  const hmac = crypto.createHmac(dataHash, field('encryptedHmacKey', BLOCK.hmacKey))
    .update(streamOf(file, 'EncryptedPackage')).digest();
  return hmac.equals(field('encryptedHmacValue', BLOCK.hmacValue)) ? 'ok' : 'bad';
}

async function main() {
  const data = fs.readFileSync(input);
  switch (command) {
    case 'officecrypto-encrypt': {
      const oc = require('officecrypto-tool');
      const options = {password: arg};
      if (process.argv[6] === 'standard') options.type = 'standard';
      fs.writeFileSync(output, oc.encrypt(data, options));
      break;
    }
    case 'officecrypto-decrypt':
      fs.writeFileSync(output, await require('officecrypto-tool').decrypt(data, {password: arg}));
      break;
    case 'populate-encrypt': {
      const Encryptor = require('xlsx-populate/lib/Encryptor');
      fs.writeFileSync(output, new Encryptor().encrypt(data, arg));
      break;
    }
    case 'populate-decrypt': {
      const Encryptor = require('xlsx-populate/lib/Encryptor');
      fs.writeFileSync(output, await new Encryptor().decryptAsync(data, arg));
      break;
    }
    case 'agile': fs.writeFileSync(output, agile(data, JSON.parse(arg))); break;
    case 'standard': fs.writeFileSync(output, standard(data, JSON.parse(arg))); break;
    case 'check-integrity': process.stdout.write(checkIntegrity(data, output)); break;
    default: throw new Error(`unknown command ${command}`);
  }
}
main().catch((e) => { process.stderr.write(String(e && e.stack || e) + '\n'); process.exit(1); });
