#!/usr/bin/python3
"""Prints a saved workbook's sheets in order as "name:state", one a line."""

import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for name in wb.sheetnames:
    print("%s:%s" % (name, wb[name].sheet_state))
