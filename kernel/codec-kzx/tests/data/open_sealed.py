"""Opens a sealed package from its format alone, with cryptography's AESGCM,
HMAC and HKDF and argon2-cffi: derives the password key, unwraps the data
key, checks the header MAC over the canonical bytes and decrypts
"package.bin" record by record.

Usage: open_sealed.py CONTAINER PASSWORD OUT. Writes the inner package to
OUT and prints "ok" with the encryptor id, or the first check that failed."""
import base64
import hashlib
import hmac
import io
import struct
import sys
import unicodedata
import xml.etree.ElementTree as ET
import zipfile

from argon2.low_level import Type, hash_secret_raw
from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

HEADER_LABEL = b"tavrinel.kzx.header.v1"
CHUNK_LABEL = b"tavrinel.kzx.chunk.v1"
CONTENT_LABEL = b"tavrinel.kzx.content-key"
MAC_LABEL = b"tavrinel.kzx.header-mac-key.v1"
PASSWORD_LABEL = b"tavrinel.kzx.password-kek.v1"
WRAP_LABEL = b"tavrinel.kzx.wrap-key"
M = "{urn:quobrix:core:1}"


def b64(value):
    assert value.startswith("b64:")
    return base64.b64decode(value[4:], validate=True)


def hkdf(salt, ikm, info):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=info).derive(ikm)


def record(name, attrs):
    out = struct.pack(">I", len(name)) + name.encode() + struct.pack(">I", len(attrs))
    for key in sorted(attrs, key=lambda k: k.encode()):
        value = attrs[key].encode()
        out += struct.pack(">I", len(key.encode())) + key.encode() + struct.pack(">I", len(value)) + value
    return out


def main(path, password, out_path):
    with zipfile.ZipFile(path) as z:
        if z.read("mimetype") != b"application/vnd.quobrix.encrypted":
            return "mimetype"
        root = ET.fromstring(z.read("encryption.xml"))
        stream = z.read("package.bin")
    data = root.find(M + "data").attrib
    encryptors = list(root.find(M + "key-encryptors"))
    mac = b64(root.find(M + "mac").get("value"))
    file_id = b64(data["file-id"])
    prefix = b64(data["nonce-prefix"])
    chunk = int(data["chunk-size"])

    data_key, opened_by = None, None
    normalized = unicodedata.normalize("NFC", password).encode()
    for e in encryptors:
        if e.tag != M + "password":
            continue
        a = e.attrib
        stretched = hash_secret_raw(normalized, b64(a["salt"]), time_cost=int(a["time"]),
                                    memory_cost=int(a["memory"]), parallelism=int(a["parallelism"]),
                                    hash_len=32, type=Type.ID, version=19)
        kek = hkdf(file_id, stretched, PASSWORD_LABEL)
        try:
            data_key = AESGCM(kek).decrypt(b64(a["wrap-nonce"]), b64(a["wrapped-key"]),
                                           WRAP_LABEL + b"password" + file_id)
            opened_by = a["id"]
            break
        except InvalidTag:
            continue
    if data_key is None:
        return "wrong password"

    content_key = hkdf(file_id, data_key, CONTENT_LABEL)
    mac_key = hkdf(file_id, data_key, MAC_LABEL)
    canonical = HEADER_LABEL + record("encryption", dict(root.attrib)) + record("data", dict(data))
    for e in encryptors:
        canonical += record(e.tag[len(M):], dict(e.attrib))
    if not hmac.compare_digest(hmac.new(mac_key, canonical, "sha256").digest(), mac):
        return "header MAC"

    if hashlib.sha256(stream).digest() != b64(data["package-sha256"]):
        return "stream digest"
    aead, aad = AESGCM(content_key), CHUNK_LABEL + file_id
    full = chunk + 16
    records = [stream[i:i + full] for i in range(0, len(stream), full)] or [b""]
    plain = io.BytesIO()
    for index, rec in enumerate(records):
        last = 1 if index == len(records) - 1 else 0
        nonce = prefix + struct.pack(">I", index) + bytes([last])
        try:
            plain.write(aead.decrypt(nonce, rec, aad))
        except InvalidTag:
            return "record %d" % index
    if len(records) != int(data["chunks"]) or plain.tell() != int(data["plain-size"]):
        return "counts"
    with open(out_path, "wb") as f:
        f.write(plain.getvalue())
    return "ok " + opened_by


if __name__ == "__main__":
    print(main(sys.argv[1], sys.argv[2], sys.argv[3]))
