"""Checks the form of the notices text in the file given: three headings,
each between two lines of 100 equals signs, the first two numbered; in the
numbered sections every bullet followed by its licence line and entries
apart by an empty line; after the last heading, texts apart by lines of 100
hyphens. Prints the counts."""
import re
import sys

EQ, HY = "=" * 100, "-" * 100
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\n") and b"\r" not in data, "line ends"
lines = data.decode("utf-8").split("\n")[:-1]
rules = [i for i, l in enumerate(lines) if l == EQ]
assert len(rules) == 6, f"{len(rules)} lines of equals signs"
headings = []
for a, b in zip(rules[::2], rules[1::2]):
    assert b == a + 2, f"a heading between lines {a + 1} and {b + 1}"
    headings.append(a + 1)
titles = [lines[h] for h in headings]
assert titles[0].startswith("1. ") and titles[1].startswith("2. "), titles
assert not titles[2][:1].isdigit(), titles[2]
assert " / " in titles[2], "the last heading is bilingual"
bullets = 0
for start, end in ((headings[0] + 2, headings[1] - 1), (headings[1] + 2, headings[2] - 1)):
    body = lines[start:end]
    for i, l in enumerate(body):
        if l.startswith("* "):
            bullets += 1
            assert i == 0 or body[i - 1] == "", f"no empty line before {l!r}"
            m = re.fullmatch(r"  Лицензия / licence: (\S.*\S|\S)", body[i + 1] if i + 1 < len(body) else "")
            assert m, f"no licence line after {l!r}"
        elif l:
            assert l.startswith("  ") or not any(b.startswith("* ") for b in body), f"stray line {l!r}"
separators = sum(1 for l in lines[headings[2] + 2:] if l == HY)
blocks = "\n".join(lines[headings[2] + 2:]).split("\n" + HY + "\n")
assert all(b.strip() for b in blocks), "an empty text between separators"
print(f"headings {len(headings)}, bullets {bullets}, separators {separators}")
