# Python's own string handling as the reference for the text functions.
# Reads cases (one per line: NAME<TAB>arg<TAB>arg...), prints one result per
# line. Tokens: s<hex of UTF-8> text, n<number>, b0/b1 logical, e<error>, x no answer.
import sys
import urllib.parse


def text(t):
    return bytes.fromhex(t[1:]).decode('utf-8')


def units(s):
    b = s.encode('utf-16-le', 'surrogatepass')
    return [int.from_bytes(b[i:i + 2], 'little') for i in range(0, len(b), 2)]


def from_units(us):
    raw = b''.join(u.to_bytes(2, 'little') for u in us)
    return raw.decode('utf-16-le', 'replace')


def cp1252_char(n):
    try:
        return bytes([n]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(n)  # the five codes the code page leaves undefined


def cp1252_code(c):
    if c in '\x81\x8d\x8f\x90\x9d':
        return ord(c)
    try:
        return c.encode('cp1252')[0]
    except UnicodeEncodeError:
        return 63


def fnmatch_prefix(pattern, chars):
    # "*" any run, "?" one character, "~x" the character x; a match of a prefix is enough.
    def go(p, t):
        if p == len(pattern):
            return True
        c = pattern[p]
        if c == '*':
            return any(go(p + 1, k) for k in range(t, len(chars) + 1))
        if t == len(chars):
            return False
        if c == '?':
            return go(p + 1, t + 1)
        if c == '~' and p + 1 < len(pattern):
            return chars[t] == pattern[p + 1] and go(p + 2, t + 1)
        return chars[t] == c and go(p + 1, t + 1)
    return go(0, 0)


def search(needle, hay, start):
    # Case ignored character by character; positions in units of the text as written.
    lowered, origin, u = [], [], 0
    for c in hay:
        for m in c.lower():
            lowered.append(m)
            origin.append(u)
        u += len(units(c))
    origin.append(u)
    pattern = ''.join(c.lower() for c in needle)
    for p in range(len(lowered) + 1):
        if origin[p] >= start - 1 and fnmatch_prefix(pattern, lowered[p:]):
            return origin[p] + 1
    return None


def txt(s):
    return 's' + s.encode('utf-8').hex()


def run(name, a):
    if name == 'LEN':
        return 'n%d' % len(units(text(a[0])))
    if name in ('UPPER', 'LOWER'):
        s = text(a[0])
        return txt(s.upper() if name == 'UPPER' else s.lower())
    if name in ('LEFT', 'RIGHT'):
        us, n = units(text(a[0])), int(float(a[1][1:]))
        return txt(from_units(us[:n] if name == 'LEFT' else us[max(len(us) - n, 0):]))
    if name == 'MID':
        us, s, n = units(text(a[0])), int(float(a[1][1:])), int(float(a[2][1:]))
        return txt(from_units(us[s - 1:s - 1 + n]))
    if name == 'FIND':
        needle, hay = units(text(a[0])), units(text(a[1]))
        start = int(float(a[2][1:])) if len(a) > 2 else 1
        for i in range(start - 1, len(hay) - len(needle) + 1):
            if hay[i:i + len(needle)] == needle:
                return 'n%d' % (i + 1)
        return 'e#VALUE!'
    if name == 'SEARCH':
        at = search(text(a[0]), text(a[1]), 1)
        return 'e#VALUE!' if at is None else 'n%d' % at
    if name == 'SUBSTITUTE':
        s, old, new = text(a[0]), text(a[1]), text(a[2])
        if len(a) == 3:
            return txt(s.replace(old, new))
        k, at = int(float(a[3][1:])), -1
        for _ in range(k):
            at = s.find(old, at + (len(old) if at >= 0 else 1))
            if at < 0:
                return txt(s)
        return txt(s[:at] + new + s[at + len(old):])
    if name == 'REPLACE':
        us, s, n = units(text(a[0])), int(float(a[1][1:])), int(float(a[2][1:]))
        return txt(from_units(us[:s - 1] + units(text(a[3])) + us[s - 1 + n:]))
    if name == 'TRIM':
        return txt(' '.join(p for p in text(a[0]).split(' ') if p))
    if name == 'CLEAN':
        return txt(''.join(c for c in text(a[0]) if ord(c) >= 32))
    if name == 'EXACT':
        return 'b%d' % (text(a[0]) == text(a[1]))
    if name == 'ENCODEURL':
        return txt(urllib.parse.quote(text(a[0]), safe=''))
    if name == 'CHAR':
        return txt(cp1252_char(int(float(a[0][1:]))))
    if name == 'CODE':
        return 'n%d' % cp1252_code(text(a[0])[0])
    if name == 'UNICODE':
        return 'n%d' % ord(text(a[0])[0])
    if name == 'UNICHAR':
        return txt(chr(int(float(a[0][1:]))))
    return 'x'


out = []
for line in open(sys.argv[1], encoding='utf-8'):
    parts = line.rstrip('\n').split('\t')
    out.append(run(parts[0], parts[1:]))
print('\n'.join(out))
