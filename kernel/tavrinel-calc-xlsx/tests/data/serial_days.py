"""Writes the day of every date serial 0 to 2,958,465 as openpyxl's
from_excel gives it, in the system argv[1] names ("1900" or "1904"), to
argv[2]: one little-endian 32-bit yyyymmdd a serial, 0 where from_excel
gives no day (serial 0, which it reads as a time of day, and days past
9999-12-31)."""
import struct
import sys

from openpyxl.utils.datetime import CALENDAR_MAC_1904, CALENDAR_WINDOWS_1900, from_excel

epoch = CALENDAR_MAC_1904 if sys.argv[1] == "1904" else CALENDAR_WINDOWS_1900
out = bytearray()
for serial in range(2_958_466):
    try:
        d = from_excel(serial, epoch)
    except OverflowError:  # past 9999-12-31, as 1904 serials near the top are
        d = None
    out += struct.pack("<I", d.year * 10000 + d.month * 100 + d.day if hasattr(d, "year") else 0)
with open(sys.argv[2], "wb") as f:
    f.write(out)
