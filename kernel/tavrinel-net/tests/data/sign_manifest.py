#!/usr/bin/python3
# The test signer: signs each named manifest file with the committed test
# key and writes FILE.sig beside it (key id "quobrix-test"). Only tests use
# this key; no build trusts it but the test build.
import base64
import json
import sys

from cryptography.hazmat.primitives import serialization

key = serialization.load_pem_private_key(open(sys.argv[1], 'rb').read(), None)
for name in sys.argv[2:]:
    manifest = open(name, 'rb').read()
    signature = key.sign(b'QUOBRIX-UPDATE-v1\x00' + manifest)
    with open(name + '.sig', 'w') as out:
        json.dump({'alg': 'Ed25519', 'key_id': 'quobrix-test', 'sig': base64.b64encode(signature).decode()}, out)
