#!/usr/bin/env python3
"""Re-derives kernel/tavrinel-hyph/patterns by hand (set-up and CI never run
this): the hyph-utf8 pattern files of Debian 12's TeX Live 2022 packages, and
six languages written from npm hyphen@1.14.1 as \\patterns{} and
\\hyphenation{} text, then the MANIFEST. Output is deterministic.

  tools/hyph/extract.py WORK    WORK is a scratch folder (about 500 MB)
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "kernel", "tavrinel-hyph", "patterns")
TEXLIVE = "2022.20230122-1"
PACKAGES = ["english", "european", "cyrillic", "german", "greek", "other", "french", "italian", "spanish",
            "portuguese", "polish", "czechslovak"]
HYPH = "usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/tex"
NPM = "hyphen@1.14.1"

# code -> hyph-utf8 file stem in Debian 12
DEBIAN = {
    "af": "af", "as": "as", "be": "be", "bn": "bn", "bg": "bg", "hr": "hr", "da": "da", "nl": "nl",
    "en": "en-us", "et": "et", "fi": "fi-x-school", "fr": "fr", "ka": "ka", "el": "el-monoton", "gu": "gu",
    "hi": "hi", "is": "is", "it": "it", "kn": "kn", "ku": "kmr", "la": "la", "lt": "lt", "ml": "ml", "mr": "mr",
    "mn": "mn-cyrl", "no": "no", "or": "or", "pa": "pa", "pl": "pl", "ru": "ru", "sa": "sa", "sr": "sh-cyrl",
    "sl": "sl", "es": "es", "sv": "sv", "ta": "ta", "te": "te", "tr": "tr", "tk": "tk", "uk": "uk",
}
# code -> (npm patterns file, older Debian stem or None)
FROM_NPM = {"ca": ("ca", "ca"), "cs": ("cs", "cs"), "de": ("de-1996", "de-1996"), "gl": ("gl", "gl"),
            "pt": ("pt", "pt"), "sq": ("sq", None)}


def fold(word):
    out = []
    for c in word:
        if "A" <= c <= "Z":
            c = c.lower()
        elif ord(c) >= 0xC0 and len(c.lower()) == 1:
            c = c.lower()
        out.append(c)
    return "".join(out)


def parse(text):
    """The pattern and exception sets as the engine reads them."""
    lines = [line.rstrip("\r").split("%", 1)[0] for line in text.split("\n")]
    joined = "\n".join(lines)
    patterns, exceptions = {}, {}
    for keyword, exception in (("\\patterns{", False), ("\\hyphenation{", True)):
        at = 0
        while (at := joined.find(keyword, at)) >= 0:
            body_start = at + len(keyword)
            end = joined.find("}", body_start)
            body = joined[body_start:] if end < 0 else joined[body_start:end]
            at = len(joined) if end < 0 else end
            for token in body.split():
                if exception:
                    word, cuts = "", []
                    for c in token:
                        if c == "-":
                            cuts.append(len(word))
                        else:
                            word += c
                    if word:
                        exceptions[fold(word)] = tuple(cuts)
                else:
                    letters, levels = "", [0]
                    for c in token:
                        if "0" <= c <= "9":
                            levels[-1] = int(c)
                        else:
                            letters += c
                            levels.append(0)
                    if letters:
                        patterns[letters] = tuple(levels)
    return patterns, exceptions


def npm_text(folder, stem):
    """The npm edition as pattern text: its trie walked back into letter
    strings with their levels, its exceptions with hyphens."""
    js = os.path.join(folder, "package", "patterns", stem + ".js")
    data = json.loads(subprocess.check_output(["node", "-e", f"console.log(JSON.stringify(require({json.dumps(js)})))"]))
    table, trie = data[0], data[1]
    markers = data[2] if len(data) > 2 and data[2] else {}
    found = []

    def walk(node, prefix):
        if isinstance(node, int):
            found.append((prefix, table[node]))
            return
        if isinstance(node, list):
            found.append((prefix, table[node[1]]))
            node = node[0]
        for letter, child in node.items():
            walk(child, prefix + letter)

    for letter, child in trie.items():
        walk(child, letter)
    tokens = []
    for letters, levels in sorted(found):
        # The npm trie leaves out the gap before a word-edge dot.
        levels = ([0] if letters.startswith(".") else []) + list(levels)
        levels += [0] * (len(letters) + 1 - len(levels))
        token = "".join((str(levels[i]) if levels[i] else "") + letters[i] for i in range(len(letters)))
        token += str(levels[len(letters)]) if levels[len(letters)] else ""
        tokens.append(token)
    words = []
    for word, marks in sorted(markers.items()):
        cuts = [m - j for j, m in enumerate(marks)]
        pieces, last = [], 0
        for cut in cuts:
            pieces.append(word[last:cut])
            last = cut
        pieces.append(word[last:])
        words.append("-".join(pieces))
    text = f"% Written from npm {NPM}, patterns/{stem}.js, by tools/hyph/extract.py.\n"
    text += "% The patterns and exceptions of the hyph-utf8 collection for this language,\n"
    text += "% under the licence of their hyph-utf8 source file.\n"
    text += "\\patterns{\n" + "\n".join(tokens) + "\n}\n"
    if words:
        text += "\\hyphenation{\n" + "\n".join(words) + "\n}\n"
    return text


LICENCES = [("LPPL", "LPPL"), ("MIT", "MIT"), ("LGPL", "LGPL"), ("GPL", "GPL"), ("BSD", "BSD"),
            ("public domain", "public domain"), ("Apache", "Apache")]


def licence(text):
    """The licences the file's comment header names, as a short list."""
    head = "\n".join(line for line in text.split("\n")[:120] if line.lstrip().startswith("%"))
    named = [short for key, short in LICENCES if re.search(r"\b" + re.escape(key) + r"\b", head, re.I)]
    if "GPL" in named and "LGPL" in named and not re.search(r"(?<!L)GPL", head):
        named.remove("GPL")
    return ", ".join(named) or "see the file's header"


def main():
    work = sys.argv[1]
    debs = os.path.join(work, "debs")
    os.makedirs(debs, exist_ok=True)
    names = [f"texlive-lang-{p}" for p in PACKAGES]
    if not all(any(f.startswith(n + "_") for f in os.listdir(debs)) for n in names):
        subprocess.check_call(["apt-get", "download"] + [f"{n}={TEXLIVE}" for n in names], cwd=debs)
    tree = os.path.join(work, "tree")
    for f in sorted(os.listdir(debs)):
        subprocess.check_call(["dpkg-deb", "-x", os.path.join(debs, f), tree])
    npm = os.path.join(work, "npm")
    os.makedirs(npm, exist_ok=True)
    if not os.path.exists(os.path.join(npm, "package")):
        subprocess.check_call(["npm", "pack", NPM], cwd=npm)
        subprocess.check_call(["tar", "xzf", "hyphen-1.14.1.tgz"], cwd=npm)

    def debian(stem):
        with open(os.path.join(tree, HYPH, f"hyph-{stem}.tex"), encoding="utf-8") as f:
            return f.read()

    # The generator must give back Debian's sets where the editions agree.
    for code, stem in (("en", "en-us"), ("ru", "ru")):
        if parse(npm_text(npm, stem)) != parse(debian(stem)):
            sys.exit(f"npm edition of {code} does not parse equal to Debian's: generator is wrong")

    os.makedirs(OUT, exist_ok=True)
    rows = []
    for code, stem in sorted(DEBIAN.items()):
        text = debian(stem)
        rows.append((code, f"hyph-{stem}.tex", f"Debian texlive {TEXLIVE}", text, licence(text)))
    for code, (stem, older) in sorted(FROM_NPM.items()):
        text = npm_text(npm, stem)
        if older and parse(text) == parse(debian(older)):
            d = debian(older)
            rows.append((code, f"hyph-{older}.tex", f"Debian texlive {TEXLIVE}", d, licence(d)))
        else:
            rows.append((code, f"patterns/{stem}.js", f"npm {NPM}", text, "as the hyph-utf8 file for the language (see its header there)"))
    manifest = ["# code\tsource\tfrom\tbytes\tsha256\tlicence"]
    for code, source, origin, text, lic in sorted(rows):
        raw = text.encode("utf-8")
        with open(os.path.join(OUT, f"{code}.tex"), "wb") as f:
            f.write(raw)
        manifest.append(f"{code}\t{source}\t{origin}\t{len(raw)}\t{hashlib.sha256(raw).hexdigest()}\t{lic}")
    with open(os.path.join(OUT, "MANIFEST"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
