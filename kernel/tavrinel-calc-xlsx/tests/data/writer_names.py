"""Prints, one a line, every namespace, relationship type and content type
that XlsxWriter writes for a workbook with a chart, a sparkline, a data bar
and a macro project (argv[1]: a vbaProject.bin to embed; argv[2]: the workbook made)."""
import re
import sys
import zipfile

import xlsxwriter

project, out = sys.argv[1], sys.argv[2]
wb = xlsxwriter.Workbook(out)
ws = wb.add_worksheet()
ws.write_row(0, 0, [1, 2, 3])
ws.add_sparkline('D1', {'range': 'Sheet1!A1:C1'})
# A data bar of the 2010 kind makes it declare the extension namespaces on
# the worksheet root, as the report sheet does.
ws.conditional_format('A1:C1', {'type': 'data_bar', 'data_bar_2010': True})
chart = wb.add_chart({'type': 'column'})
chart.add_series({'values': '=Sheet1!$A$1:$C$1'})
ws.insert_chart('A3', chart)
wb.add_vba_project(project)
wb.close()

names = set()
with zipfile.ZipFile(out) as z:
    for name in z.namelist():
        text = z.read(name).decode('utf-8', 'replace')
        names.update(re.findall(r'xmlns(?::\w+)?="([^"]+)"', text))
        names.update(re.findall(r'Type="([^"]+)"', text))
        names.update(re.findall(r'ContentType="([^"]+)"', text))
        names.update(re.findall(r'uri="([^"]+)"', text))
for n in sorted(names):
    print(n)
