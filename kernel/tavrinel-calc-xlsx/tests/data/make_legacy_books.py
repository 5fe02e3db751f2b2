#!/usr/bin/python3
"""Formulas stored without dynamic-array semantics, as openpyxl writes every
formula: ranges in places that take one value, above, beside, inside and
outside the formula's own row and column.

make_legacy_books.py OUT writes OUT/legacy-openpyxl.xlsx. Its formulas carry
no cached values: resave_legacy_books.sh stores what LibreOffice Calc
computes.
"""
import sys

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Ranges"
for r, (a, b) in enumerate([(1, 10), (2, 20), (3, 30)], start=1):
    ws.cell(r, 1, a)
    ws.cell(r, 2, b)
for c, v in zip("DEF", (100, 200, 300)):
    ws[f"{c}1"] = v
ws["C7"] = 5
for c, v in zip("GHIJ", (1, 2, 3, 4)):
    ws[f"{c}7"] = v
ws["A12"] = "a"
ws["B12"] = "b"

# (cell, formula): each row of the table in one cell.
FORMULAS = [
    ("C2", "=A1:A3*10"), ("C5", "=A1:A3*10"), ("C1", "=A1:A3*10"), ("C3", "=A1:A3*10"),
    ("K7", "=C7+G7:J7"), ("H8", "=C7+G7:J7"), ("I8", "=G7:J7*2"), ("K8", "=G7:J7*2"),
    ("C12", '=A:A&"/"&B:B'), ("D12", "=A:A&B:B"), ("C4", "=A1:A3+1"),
    ("D1", None), ("D2", "=A1:A3+B1:B3"), ("D3", "=A1:A3*B1:B3"), ("D5", "=A1:A3+B1:B3"),
    ("E2", "=D1:F1*2"), ("E3", "=-A1:A3"), ("E4", "=A1:A3%"), ("G2", "=D1:F1*2"), ("F2", "=D1:F1+A1:A3"),
    ("L2", "=(A1:A3)*10"), ("L3", "=$A$1:$A$3^2"), ("L4", "=A1:A3=2"), ("L5", '=A1:A3&""'),
    ("M2", "=A1:B3*1"), ("M3", "=ABS(A1:A3)"), ("M5", "=ABS(A1:A3)"), ("M1", '=LEN(A1:A3&"ab")'),
    ("N2", '=CONCATENATE(A1:A3,"x")'), ("N3", '=IF(A1:A3>1,"y","n")'), ("N1", '=IF(A1:A3>1,"y","n")'),
    ("N4", '=IF(A1:A3>1,"y","n")'), ("O2", "=SUM(A1:A3)"), ("O3", "=SUM(A1:A3)+A1:A3"),
    ("O1", "=SUM(A1:A3)*A1:A3"), ("O4", "=SUMPRODUCT(A1:A3*10)"), ("O5", "=SUMPRODUCT(A1:A3,B1:B3)"),
    ("P2", "=INDEX(A1:A3,3)"), ("P3", "=INDEX(A1:A3,3)*A1:A3"), ("P1", "=MATCH(2,A1:A3,0)"),
    ("P4", "=VLOOKUP(2,A1:B3,2,FALSE)"), ("P5", '=COUNTIF(A1:A3,">1")'), ("Q2", "=ROWS(A1:A3)*1"),
    ("Q3", "={1,2,3}*10"), ("Q1", "=SUM({1,2,3}*10)"), ("Q4", "=A1:A3"), ("Q5", "=A1:A3"),
    ("R2", "=SUM(A1:A3*10)"), ("R3", "=MAX(A1:A3*B1:B3)"), ("R4", "=ROUND(A1:A3/7,2)"),
    ("R1", "=A1:A3*(B1:B3>15)"), ("S2", "=NOT(A1:A3>1)"), ("S3", "=ISNUMBER(A1:A3)"),
    ("S4", "=ISNUMBER(A1:A3)"), ("S1", "=IFERROR(A1:A3*1,-1)"), ("S5", "=IFERROR(A1:A3*1,-1)"),
]
for cell, formula in FORMULAS:
    if formula is not None:
        ws[cell] = formula

wb.save(f"{sys.argv[1]}/legacy-openpyxl.xlsx")
