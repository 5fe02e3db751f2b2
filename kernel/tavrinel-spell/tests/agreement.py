#!/usr/bin/python3
"""Word sets and the reference checker's answers for the agreement tests.

    agreement.py sample FOLDER NAME OUT    surface forms from unmunch and
                                           misspellings, with the answers
    agreement.py spell FOLDER NAME IN OUT  answers for the words of IN
    agreement.py keep FOLDER NAME          writes the reference's first
                                           suggestions of the sample to
                                           data/agreement/NAME.tsv

Runs under Debian's python3, which has the libhunspell binding. Each output
line is "kind<TAB>word<TAB>answer[<TAB>more]". Kinds of `sample`:
form, title, upper (20,000 forms sampled with a fixed seed and their case
variants), edit (10,000 single-edit misspellings), and near (1,000
single-edit non-words of 5 to 15 letter words, with the source word and the
reference's first suggestion).

The suggestions take the reference minutes (a tenth of a second a word for
the Ukrainian dictionary), so `keep` stores them beside this script, under
the digest of the dictionary's two files; `sample` takes a stored answer
while the digest matches and asks the reference for any other.
"""
import hashlib
import os
import random
import subprocess
import sys

import hunspell

SEED = 20261219


def reference(folder, name):
    return hunspell.HunSpell(os.path.join(folder, name + ".dic"), os.path.join(folder, name + ".aff"))


def surface_forms(folder, name):
    out = subprocess.run(["unmunch", os.path.join(folder, name + ".dic"), os.path.join(folder, name + ".aff")],
                         check=True, capture_output=True).stdout
    forms = set()
    for raw in out.split(b"\n"):
        word = raw.decode("utf-8", "replace").strip()
        if word and "/" not in word and " " not in word:
            forms.add(word)
    return sorted(forms)


def try_letters(folder, name):
    with open(os.path.join(folder, name + ".aff"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("TRY"):
                return sorted(set(c for c in line.split()[1].lower() if c.isalpha()))
    return list("abcdefghijklmnopqrstuvwxyz")


def edit(rng, word, letters):
    i = rng.randrange(len(word))
    op = rng.randrange(4)
    if op == 0:
        return word[:i] + word[i + 1:]
    if op == 1:
        return word[:i] + rng.choice(letters) + word[i:]
    if op == 2:
        return word[:i] + rng.choice(letters) + word[i + 1:]
    if len(word) < 2:
        return word + rng.choice(letters)
    i = min(i, len(word) - 2)
    return word[:i] + word[i + 1] + word[i] + word[i + 2:]


def title(word):
    return word[:1].upper() + word[1:].lower()


def digest(folder, name):
    d = hashlib.sha256()
    for ext in (".dic", ".aff"):
        with open(os.path.join(folder, name + ext), "rb") as f:
            d.update(f.read())
    return d.hexdigest()


def kept_path(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "agreement", name + ".tsv")


def kept(folder, name):
    try:
        with open(kept_path(name), encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return {}
    if not lines or lines[0] != digest(folder, name):
        return {}
    answers = {}
    for line in lines[1:]:
        if "\t" in line:
            typo, first = line.split("\t", 1)
            answers[typo] = first
    return answers


def sample(folder, name, out, known=None):
    known = kept(folder, name) if known is None else known
    h = reference(folder, name)
    rng = random.Random(SEED)
    forms = surface_forms(folder, name)
    letters = try_letters(folder, name)
    chosen = rng.sample(forms, min(20000, len(forms)))
    with open(out, "w", encoding="utf-8") as f:
        def put(kind, word, *more):
            f.write("\t".join([kind, word, "1" if h.spell(word) else "0", *more]) + "\n")
        for w in chosen:
            put("form", w)
        for w in chosen:
            put("title", title(w))
        for w in chosen:
            put("upper", w.upper())
        for _ in range(10000):
            put("edit", edit(rng, rng.choice(chosen), letters))
        plain = [w for w in chosen if 5 <= len(w) <= 15 and w.isalpha() and w == w.lower()]
        near = 0
        while near < 1000:
            source = rng.choice(plain)
            typo = edit(rng, source, letters)
            if h.spell(typo):
                continue
            if typo in known:
                first = known[typo]
            else:
                suggested = h.suggest(typo)
                first = suggested[0] if suggested else ""
            put("near", typo, source, first)
            near += 1


def spell(folder, name, words_in, out):
    h = reference(folder, name)
    with open(words_in, encoding="utf-8") as f, open(out, "w", encoding="utf-8") as o:
        for line in f:
            word = line.rstrip("\n")
            o.write("\t".join(["word", word, "1" if h.spell(word) else "0"]) + "\n")


def keep(folder, name):
    made = kept_path(name) + ".sample"
    sample(folder, name, made, known={})
    with open(made, encoding="utf-8") as f, open(kept_path(name), "w", encoding="utf-8") as o:
        o.write(digest(folder, name) + "\n")
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "near":
                o.write(cells[1] + "\t" + (cells[4] if len(cells) > 4 else "") + "\n")
    os.remove(made)


if __name__ == "__main__":
    if sys.argv[1] == "sample":
        sample(*sys.argv[2:5])
    elif sys.argv[1] == "keep":
        keep(*sys.argv[2:4])
    else:
        spell(*sys.argv[2:6])
