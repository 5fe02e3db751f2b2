#!/usr/bin/python3
"""An independent reading of the paragraph form's tab and line-spacing
grammar. Each input line is "tabs" or "line", the typed text in hex and the
program's answer in hex; prints every line whose answer differs from this
model's and exits 1 if there is one. Usage: format_model.py FILE"""
import math
import re
import sys

NUMBER = re.compile(r"^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$")


def num(text):
    s = text.strip().replace(",", ".")
    if not NUMBER.match(s):
        return None
    v = float(s)
    return v if math.isfinite(v) else None


def round_away(x):
    a = abs(x)
    f = math.floor(a)
    r = f + 1 if a - f >= 0.5 else f
    return int(math.copysign(r, x))


def parse_tabs(text):
    stops = []
    for raw in text.split(";"):
        part = raw.strip()
        if not part:
            continue
        words = part.lower().split()
        n = num(words[0]) if words else None
        if n is None or not (0 <= n <= 600):
            return "err:«%s»: позиция — число миллиметров от 0 до 600" % part
        rest = words[1:]
        has = lambda p: any(w.startswith(p) for w in rest)
        align = 2 if has("справ") else 1 if has("центр") else 3 if has("раздел") else 0
        leader = 1 if has("точ") else 2 if has("дефис") else 3 if has("подч") else 0
        stops.append("%d:%d:%d" % (round_away(n * 36000), align, leader))
    return "ok:" + ",".join(stops)


def strip_keyword(text, keyword):
    while keyword and text.startswith(keyword):
        text = text[len(keyword):]
    text = text.strip()
    while text.endswith("пт"):
        text = text[:-2]
    return text.strip()


def parse_line(text):
    t = text.strip().lower()
    for keyword, rule, message in (("не меньше", 1, "Междустрочный «не меньше»: от 1 до 1584 пт"),
                                   ("точно", 2, "Междустрочный «точно»: от 1 до 1584 пт")):
        if t.startswith(keyword):
            n = num(strip_keyword(t, keyword))
            if n is None or not (1 <= n <= 1584):
                return "err:" + message
            return "ok:%d:%d" % (rule, round_away(n * 12700))
    n = num(t)
    if n is None or not (0.1 <= n <= 10):
        return "err:Междустрочный: множитель от 0,1 до 10, «не меньше 12» или «точно 14»"
    return "ok:0:%d" % round_away(n * 240)


def main(path):
    bad = 0
    with open(path, encoding="ascii") as f:
        for line in f:
            kind, typed, answer = line.split()
            text = bytes.fromhex(typed[1:]).decode("utf-8")
            want = parse_tabs(text) if kind == "tabs" else parse_line(text)
            got = bytes.fromhex(answer[1:]).decode("utf-8")
            if got != want:
                bad += 1
                if bad <= 20:
                    print("%s %r: program %r, model %r" % (kind, text, got, want))
    print("%d differ" % bad)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main(sys.argv[1])
