#!/usr/bin/python3
"""Writes the workbooks the sort and replace checks start from (committed as
tests/data/sort.xlsx and tests/data/replace.xlsx).

sort.xlsx, sheet "Сортировка", a header row over 60 rows:
  A numbers with repeats and empties, B dates, C Latin words, D Cyrillic
  words (no case-only twins, no ё, no punctuation: the office suite's
  collation orders these as the bytes of their lower-cased form do), E every
  kind of value, F texts the two collations order differently (ё sorts
  after я by bytes, beside е by collation; case-only twins keep their order
  here and go lower case first there; a hyphen counts as a character here
  and is ignored there), G the row's number.
replace.xlsx, sheet "Замена": 50,000 cells over 10 columns of texts,
numbers and formulas with Latin and Cyrillic words in either case."""

import datetime
import random
import sys

import openpyxl

out = sys.argv[1] if len(sys.argv) > 1 else "."
rng = random.Random(20261230)

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Сортировка"
ws.append(["Число", "Дата", "Латиница", "Кириллица", "Смесь", "Ёж", "Номер"])
latin = ["apple", "Banana", "cherry", "date", "Elder", "fig", "grape", "Hazel", "kiwi", "lemon", "mango", "Nut"]
cyr = ["арбуз", "Банан", "вишня", "груша", "Дыня", "инжир", "Киви", "лимон", "манго", "Слива", "тыква", "яблоко"]
odd = ["ёж", "еж", "Мир", "мир", "жук", "a-b", "ab", "Ёлка", "ель", "я"]
mixed = [3, "б", True, "#N/A", None, -1.5, "А", False, "#DIV/0!", 0, "я", 2]
for i in range(60):
    n = rng.choice([None, 0, 1, 1, 2.5, -3, 7, 10, 100, -0.5])
    d = None if rng.random() < 0.1 else datetime.datetime(2026, 1, 1) + datetime.timedelta(days=rng.randrange(40))
    c = None if rng.random() < 0.1 else rng.choice(latin)
    y = None if rng.random() < 0.1 else rng.choice(cyr)
    ws.append([n, d, c, y, mixed[i % len(mixed)], odd[i % len(odd)] if i % 7 else None, i + 1])
for r in range(2, 62):
    ws.cell(r, 2).number_format = "DD.MM.YYYY"
    v = ws.cell(r, 5).value
    if isinstance(v, str) and v.startswith("#"):
        ws.cell(r, 5).data_type = "e"
wb.save(f"{out}/sort.xlsx")

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Замена"
words = ["кот", "Кот", "КОТ", "котёнок", "cat", "Cat", "кот и пёс", "собака", "аа", "ааа", "Кот дома", "дом"]
for r in range(1, 5001):
    row = []
    for c in range(10):
        k = rng.randrange(14)
        if k < 12:
            row.append(words[k] if rng.random() < 0.7 else words[k] + " " + rng.choice(words))
        elif k == 12:
            row.append(rng.randrange(1000))
        else:
            row.append(f'=A{r}&"кот"' if c else rng.randrange(1000))
    ws.append(row)
wb.save(f"{out}/replace.xlsx")
