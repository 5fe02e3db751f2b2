# Tokenizes every formula of a corpus file (one per line) with openpyxl and
# prints the count, the token count and the rate.
import sys
import time

from openpyxl.formula.tokenizer import Tokenizer

lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
start = time.thread_time()
tokens = 0
for line in lines:
    tokens += len(Tokenizer(line).items)
elapsed = time.thread_time() - start
print(f"openpyxl Tokenizer: {len(lines)} formulas, {tokens} tokens, {elapsed:.2f} s CPU, "
      f"{len(lines) / elapsed:,.0f} formulas/s")
