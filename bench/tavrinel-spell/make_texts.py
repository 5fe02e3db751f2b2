#!/usr/bin/python3
"""Writes the benchmark inputs into data/ (run once; the files are committed):

  NAME.text   100,000 words of running text: surface forms from unmunch with
              Zipf weights, one word in ten misspelt by one edit
  NAME.near   the 1,000 single-edit misspellings of the agreement test
  NAME.long   50 non-words of 20 to 40 letters, plain and with an
              apostrophe or a hyphen

Runs under Debian's python3 (the agreement sampler needs libhunspell).
"""
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "kernel", "tavrinel-spell", "tests"))
import agreement  # noqa: E402

FOLDER = "/usr/share/hunspell"
WORDS = 100000


def text(name, rng):
    forms = agreement.surface_forms(FOLDER, name)
    letters = agreement.try_letters(FOLDER, name)
    rng.shuffle(forms)
    weights = [1.0 / (rank + 1) for rank in range(len(forms))]
    words = rng.choices(forms, weights=weights, k=WORDS)
    out, line = [], []
    for i, w in enumerate(words):
        if i % 10 == 9:
            w = agreement.edit(rng, w, letters)
        line.append(w)
        if len(line) == 12:
            out.append(" ".join(line))
            line = []
    out.append(" ".join(line))
    return "\n".join(out) + "\n", letters


def long_words(rng, letters):
    out = []
    for i in range(50):
        n = rng.randrange(20, 41)
        w = "".join(rng.choice(letters) for _ in range(n))
        if i % 3 == 1:
            k = rng.randrange(3, n - 3)
            w = w[:k] + "'" + w[k + 1:]
        elif i % 3 == 2:
            k = rng.randrange(3, n - 3)
            w = w[:k] + "-" + w[k + 1:]
        out.append(w)
    return "\n".join(out) + "\n"


def main():
    for name in ("ru_RU", "en_US"):
        rng = random.Random(agreement.SEED)
        body, letters = text(name, rng)
        with open(os.path.join(HERE, "data", name + ".text"), "w", encoding="utf-8") as f:
            f.write(body)
        with open(os.path.join(HERE, "data", name + ".long"), "w", encoding="utf-8") as f:
            f.write(long_words(rng, letters))
        with tempfile.TemporaryDirectory() as tmp:
            sample = os.path.join(tmp, "sample.tsv")
            agreement.sample(FOLDER, name, sample)
            with open(sample, encoding="utf-8") as f, \
                    open(os.path.join(HERE, "data", name + ".near"), "w", encoding="utf-8") as o:
                for line in f:
                    cells = line.rstrip("\n").split("\t")
                    if cells[0] == "near":
                        o.write(cells[1] + "\n")


if __name__ == "__main__":
    main()
