# Prints the code point of each byte 80 to FF in the code page named by the
# input file, in hex, or "none" where the codec has no mapping.
import sys

codec = open(sys.argv[1]).read().strip()
for b in range(0x80, 0x100):
    try:
        print("%04X" % ord(bytes([b]).decode(codec)))
    except UnicodeDecodeError:
        print("none")
