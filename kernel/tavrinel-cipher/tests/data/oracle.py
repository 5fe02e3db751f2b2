# Answers test requests with python3's hashlib and the cryptography package.
# One request per line: an operation and hex arguments ("-" for empty);
# one hex answer per line.
import base64
import hashlib
import hmac
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def arg(text):
    return b"" if text == "-" else bytes.fromhex(text)


def answer(op, args):
    a = [arg(x) for x in args]
    if op in ("sha1", "sha256", "sha384", "sha512"):
        return hashlib.new(op, a[0]).digest()
    if op == "blake2b":
        return hashlib.blake2b(a[1], digest_size=a[0][0]).digest()
    if op == "hmac-sha256":
        return hmac.new(a[0], a[1], "sha256").digest()
    if op == "hmac-sha512":
        return hmac.new(a[0], a[1], "sha512").digest()
    if op == "hkdf":
        length = int.from_bytes(a[3], "big")
        return HKDF(hashes.SHA256(), length, a[0] or None, a[2]).derive(a[1])
    if op == "gcm-seal":
        return AESGCM(a[0]).encrypt(a[1], a[3], a[2] or None)
    if op == "aes-ecb":
        enc = Cipher(algorithms.AES(a[0]), modes.ECB()).encryptor()
        return enc.update(a[1]) + enc.finalize()
    if op == "b64enc":
        return base64.b64encode(a[0])
    raise ValueError(op)


for line in sys.stdin:
    parts = line.split()
    sys.stdout.write(answer(parts[0], parts[1:]).hex() + "\n")
