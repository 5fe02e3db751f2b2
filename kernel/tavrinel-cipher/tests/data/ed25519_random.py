#!/usr/bin/python3
# Random keys and messages signed by python3-cryptography: one line each of
# public key, message and signature in hex, then the same three with one bit
# of one of them flipped (a line the verifier must refuse).
import os
import random
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

count = int(sys.argv[1])
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
for _ in range(count):
    key = Ed25519PrivateKey.from_private_bytes(bytes(rng.getrandbits(8) for _ in range(32)))
    public = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    message = bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 300)))
    signature = key.sign(message)
    print("good", public.hex(), message.hex() or "-", signature.hex())
    parts = [bytearray(public), bytearray(message), bytearray(signature)]
    which = rng.randrange(3) if message else rng.choice([0, 2])
    bit = rng.randrange(len(parts[which]) * 8)
    parts[which][bit // 8] ^= 1 << (bit % 8)
    print("bad", parts[0].hex(), parts[1].hex() or "-", parts[2].hex())
