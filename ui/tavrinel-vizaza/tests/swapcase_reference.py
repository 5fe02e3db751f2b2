# Every assigned code point (but surrogates) with python's str.swapcase of
# it, as hex scalar values: "cp result...".
import unicodedata

out = []
for cp in range(0x110000):
    if 0xD800 <= cp <= 0xDFFF or unicodedata.category(chr(cp)) == "Cn":
        continue
    ch = chr(cp)
    flags = ("U" if ch.isupper() else "") + ("L" if ch.islower() else "")
    out.append("%x %s %s" % (cp, flags or "-", " ".join("%x" % ord(c) for c in ch.swapcase())))
print("\n".join(out))
