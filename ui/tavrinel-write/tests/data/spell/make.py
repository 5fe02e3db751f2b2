#!/usr/bin/python3
"""Cuts a small ru_RU and en_US pair out of Debian's hunspell-ru and
hunspell-en-us dictionaries, for tests and scenes that need the same words
every time.

Each word list keeps the roots named below and every STEP-th other root; each
affix file keeps its header lines and only the affix classes those roots use.

Usage: make.py [source folder] [target folder]
(defaults: /usr/share/hunspell and the folder of this script)
"""

import os
import re
import sys

SOURCE = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hunspell"
TARGET = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
STEP = {"ru_RU": 900, "en_US": 400}

WANTED = {
    "ru_RU": """
        а без будет быть в вариант вас весь вечер видеть вопрос время все всё вчера вы где год город говорить
        да дело день для документ дом его ее её ещё еще жизнь за завтра замена здесь знать и из или их к как
        книга когда компания который кто мало между месяц мир много мочь мы на над написать не неделя нет
        но новый о об окно он она они оно орфография от ответ отчёт отчет очень ошибка перед письмо писать
        план по под после потом правка привет при пример про проверка проект работа русский рука с сегодня
        сказать слово словарь сейчас стол страница так также там текст теперь то только тоже у уже утро файл
        хороший человек через читать что это этот я язык абзац английский делать большой встреча команда офис школа
        отправить получить список заметка изменить добавить пропустить заменить открыть закрыть свободный
        """.split(),
    "en_US": """
        a about add after already also an and answer are be before between big book but by can change check
        city close company day dictionary document edit error evening example file for free from good have he
        hello here house ignore in is it know language letter list make many meeting month morning much new
        not note now of on only open option or page paragraph person plan project question read receive
        replace report say see send she spelling table team text that the then there they this through time
        to today tomorrow very was we week window with word work world write year yesterday you
        """.split(),
}


def split_root(line):
    # A slash escaped with a backslash belongs to the word.
    i = 0
    while True:
        i = line.find("/", i)
        if i < 0:
            return line, ""
        if i > 0 and line[i - 1] == "\\":
            i += 1
            continue
        return line[:i], line[i + 1:]


def applies(kind, rule, roots):
    parts = rule.split()
    if len(parts) < 5:
        return False
    strip = "" if parts[2] == "0" else parts[2]
    condition = parts[4]
    pattern = re.compile((condition + "$") if kind == "SFX" else ("^" + condition))
    for root in roots:
        if kind == "SFX" and root.endswith(strip) and pattern.search(root):
            return True
        if kind == "PFX" and root.startswith(strip) and pattern.search(root):
            return True
    return False


def cut(name):
    with open(os.path.join(SOURCE, name + ".dic"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    wanted = set(WANTED[name])
    kept = []
    for n, line in enumerate(lines[1:]):
        line = line.split("\t")[0].strip()
        if not line:
            continue
        root, flags = split_root(line)
        if root in wanted or root.lower() in wanted or n % STEP[name] == 0:
            kept.append((root, flags))
    used = set("".join(flags for _, flags in kept))

    with open(os.path.join(SOURCE, name + ".aff"), encoding="utf-8") as f:
        aff = f.read().split("\n")
    roots = {}
    for root, flags in kept:
        for flag in flags:
            roots.setdefault(flag, []).append(root)
    out = []
    i = 0
    while i < len(aff):
        line = aff[i]
        parts = line.split()
        if len(parts) >= 4 and parts[0] in ("SFX", "PFX") and parts[2] in ("Y", "N") and parts[3].isdigit():
            count = int(parts[3])
            rules = aff[i + 1:i + 1 + count]
            i += 1 + count
            # Only the rules that apply to a kept root of the class.
            rules = [r for r in rules if applies(parts[0], r, roots.get(parts[1], []))]
            if rules:
                out.append(" ".join(parts[:3] + [str(len(rules))]))
                out.extend(rules)
            continue
        out.append(line)
        i += 1

    with open(os.path.join(TARGET, name + ".aff"), "w", encoding="utf-8") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")
    with open(os.path.join(TARGET, name + ".dic"), "w", encoding="utf-8") as f:
        f.write(str(len(kept)) + "\n")
        for root, flags in kept:
            f.write(root + ("/" + flags if flags else "") + "\n")
    return len(kept)


if __name__ == "__main__":
    for name in ("ru_RU", "en_US"):
        print(name, cut(name))
