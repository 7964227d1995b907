"""Writes the spreadsheet files of the reader tests with openpyxl (Debian's /usr/bin/python3).

usage: make_workbooks.py OUT_DIR
"""
import datetime
import os
import sys

import openpyxl

out = sys.argv[1]

# A header with a blank cell, a Chinese sheet name, every value kind openpyxl writes.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "价格表"
ws.append(["name", None, "price", "when", "day", "ok", "note"])
ws.append(["tea", None, 1.25, datetime.datetime(2024, 1, 2, 3, 4, 5), datetime.date(2024, 1, 2), True, "绿茶 🍵"])
ws.append(["cup", "x", 12, datetime.datetime(1999, 12, 31, 23, 59, 59), datetime.date(1900, 3, 1), False, None])
ws.append([None, None, None, None, None, None, None])
ws.append(["pot", None, -0.5, None, None, None, "last"])
ws["H1"] = "twice"
ws["H2"] = "=C2*2"
second = wb.create_sheet("Sheet 2")
second.append(["only"])
wb.create_sheet("empty")
wb.save(os.path.join(out, "basic.xlsx"))

# Only a header row.
wb = openpyxl.Workbook()
wb.active.title = "head"
wb.active.append(["name", "price"])
wb.save(os.path.join(out, "header_only.xlsx"))

# Times of day and the 1904 date system.
wb = openpyxl.Workbook()
wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
ws = wb.active
ws.title = "mac"
ws.append(["day", "time"])
ws.append([datetime.date(2020, 2, 29), datetime.time(13, 30, 15)])
wb.save(os.path.join(out, "dates_1904.xlsx"))

# A header and one row, the source of the damaged copies the tests make.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws.append(["name", "price"])
ws.append(["apple", 1.5])
wb.save(os.path.join(out, "fruit.xlsx"))
