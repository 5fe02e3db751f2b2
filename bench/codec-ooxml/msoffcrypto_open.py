# Opens an encrypted package with msoffcrypto-tool in this process, ROUNDS
# times, and prints the median seconds of one open (key check and decryption).
import io
import statistics
import sys
import time

import msoffcrypto

path, password, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(path, 'rb').read()
times = []
for _ in range(rounds):
    start = time.perf_counter()
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    office.load_key(password=password)
    out = io.BytesIO()
    office.decrypt(out)
    times.append(time.perf_counter() - start)
print(statistics.median(times))
