# Reads "pattern<TAB>subject" lines (subject as hex of its UTF-8) and prints,
# per line, the first match with its groups and every match, as python3's re
# finds them (every match by the engine's own search loop); "-" when the pattern does not compile.
import re
import sys

for line in sys.stdin.read().splitlines():
    pattern, subject = line.split("\t")
    subject = bytes.fromhex(subject).decode("utf-8")
    try:
        rx = re.compile(pattern, re.ASCII)
    except re.error:
        print("-")
        continue
    m = rx.search(subject)
    if m is None:
        first = "none"
    else:
        parts = ["%d,%d" % m.span()]
        for g in range(1, (rx.groups or 0) + 1):
            s, e = m.span(g)
            parts.append("_" if s < 0 else "%d-%d" % (s, e))
        first = " ".join(parts)
    # Every match as the engine's own loop takes them: after an empty match
    # the next search starts one character later (finditer would retry at
    # the same place for a longer match).
    spans, pos = [], 0
    while pos <= len(subject):
        x = rx.search(subject, pos)
        if x is None:
            break
        spans.append("%d,%d" % x.span())
        pos = x.end() + 1 if x.end() == x.start() else x.end()
    every = " ".join(spans)
    print(first + "|" + every)
