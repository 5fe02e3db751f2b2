#!/usr/bin/python3
"""Writes kernel/tavrinel-hyph/tests/data/words.tsv, by hand: 2,000 words
drawn with a fixed seed from each of Debian's word lists (wamerican,
wngerman, wfrench, ...; letters only, no listed exception), with the break positions npm hyphen@1.14.1 gives,
filtered to our minima; only for the languages whose committed pattern text
parses to the same patterns and exceptions as npm's edition (the others are
printed). Set-up never runs this nor installs the word lists.

  tools/hyph/sample_words.py NPM-FOLDER   (where hyphen-1.14.1.tgz was unpacked)
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extract  # noqa: E402

ROOT = extract.ROOT
OUT = os.path.join(ROOT, "kernel", "tavrinel-hyph", "tests", "data", "words.tsv")
# code, npm patterns file, Debian word list, left and right minimum
LISTS = [("en", "en-us", "american-english", 2, 3), ("de", "de-1996", "ngerman", 2, 2),
         ("fr", "fr", "french", 2, 2), ("es", "es", "spanish", 2, 2), ("it", "it", "italian", 2, 2),
         ("pl", "pl", "polish", 2, 2), ("pt", "pt", "portuguese", 2, 3), ("nl", "nl", "dutch", 2, 2),
         ("sv", "sv", "swedish", 2, 2), ("da", "da", "danish", 2, 2), ("no", "no", "bokmaal", 2, 2),
         ("uk", "uk", "ukrainian", 2, 2), ("bg", "bg", "bulgarian", 2, 2), ("ca", "ca", "catalan", 2, 2)]
NODE = """const h = require(process.argv[1]);
const ws = require("fs").readFileSync(0, "utf8").split("\\n");
for (const w of ws) {
  const out = []; let n = 0;
  for (const c of Array.from(h.hyphenateSync(w, {hyphenChar: "|", minWordLength: 1}))) c === "|" ? out.push(n) : n++;
  console.log(out.join(","));
}"""


def main():
    npm = sys.argv[1]
    rows = []
    for code, stem, wordlist, left, right in LISTS:
        with open(os.path.join(ROOT, "kernel", "tavrinel-hyph", "patterns", code + ".tex"), encoding="utf-8") as f:
            ours = extract.parse(f.read())
        if extract.parse(extract.npm_text(npm, stem)) != ours:
            print(f"{code}: npm's edition parses differently; not sampled")
            continue
        with open(os.path.join("/usr/share/dict", wordlist), "rb") as f:
            raw = f.read()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:  # a few lists are still Latin-1
            text = raw.decode("latin-1")
        # Single words of letters only: npm hyphen splits at hyphens and spaces
        # itself. Listed exceptions are left to the edge-case tests, since npm
        # places every exception break after the first one character too far.
        words = sorted({w.strip() for w in text.split("\n")
                        if w.strip().isalpha() and extract.fold(w.strip()) not in ours[1]})
        rng = random.Random(2026)
        sample = [rng.choice(words) for _ in range(2000)]
        module = os.path.join(npm, "package", stem)
        out = subprocess.run(["node", "-e", NODE, module], input="\n".join(sample), capture_output=True, text=True,
                             check=True).stdout.split("\n")
        for word, breaks in zip(sample, out):
            n = len(word)
            kept = [p for p in (int(x) for x in breaks.split(",") if x) if left <= p <= n - right]
            rows.append(f"{code}\t{word}\t{','.join(map(str, kept))}")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
