#!/usr/bin/python3
# The reference timings of bench-net, each a median of its rounds:
#   peers.py verify KEY.pem MESSAGE ROUNDS   sign once, then time verify
#   peers.py json DOCUMENT ROUNDS            time json.loads
import statistics
import sys
import time

what = sys.argv[1]
if what == 'verify':
    from cryptography.hazmat.primitives import serialization
    key = serialization.load_pem_private_key(open(sys.argv[2], 'rb').read(), None)
    message = open(sys.argv[3], 'rb').read()
    signature = key.sign(message)
    public = key.public_key()
    open(sys.argv[3] + '.sig', 'wb').write(signature)
    open(sys.argv[3] + '.pub', 'wb').write(public.public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw))
    times = []
    for _ in range(int(sys.argv[4])):
        start = time.perf_counter()
        public.verify(signature, message)
        times.append(time.perf_counter() - start)
    print('verify', statistics.median(times))
elif what == 'json':
    import json
    data = open(sys.argv[2], 'rb').read()
    times = []
    for _ in range(int(sys.argv[3])):
        start = time.perf_counter()
        json.loads(data)
        times.append(time.perf_counter() - start)
    print('loads', statistics.median(times))
