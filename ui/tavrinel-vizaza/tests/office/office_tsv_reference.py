#!/usr/bin/python3
"""LibreOffice Calc's import of a tab-separated text, as office_csv_reference.py
reads a CSV one: the clipboard text of a copy opened as another program would."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from office_csv_reference import main  # noqa: E402

if __name__ == "__main__":
    main(9)
