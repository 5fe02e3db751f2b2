#!/bin/sh
# Writes made/: DOCX files of other producers (python3-docx, pandoc) that the
# scan tests compare with the independent count. The files are committed.
set -e
cd "$(dirname "$0")"
mkdir -p made
/usr/bin/python3 - <<'PY'
import docx
d = docx.Document()
d.add_heading("Заголовок отчёта", 1)
p = d.add_paragraph("Обычный текст с ")
r = p.add_run("выделением"); r.bold = True
p.add_run(" и курсивом").italic = True
d.add_paragraph("Пункт списка", style="List Bullet")
t = d.add_table(rows=2, cols=2)
t.style = "Table Grid"
t.cell(0, 0).text = "Ячейка"
d.add_page_break()
d.add_paragraph("Вторая страница")
d.save("made/python-docx.docx")
PY
printf '# Заголовок\n\nТекст с **жирным** и [ссылкой](https://example.invalid).\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nСноска[^1].\n\n[^1]: Текст сноски.\n\n- пункт\n- пункт\n' |
    pandoc -f markdown -o made/pandoc.docx
