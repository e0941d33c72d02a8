#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 TeskProtocol developers
# Made the spreadsheet fixtures of this folder once (Debian 12: libxlsxwriter 1.1.4
# through ctypes, python3-openpyxl 3.0.9, python3-xlwt 1.3); the tests read the
# committed files and never run this script. Run it from this folder to make them again.
#
#   values.xlsx            libxlsxwriter: shared strings (one Cyrillic, one rich text),
#                          numbers, a date, booleans, an empty cell in the middle, a
#                          missing row, formulas with cached text and number results;
#                          sheets "Notes" and "Data" with "Data" active
#   openpyxl.xlsx          openpyxl: inline strings, an error value, a formula without a
#                          cached value, absolute relationship targets, "Data" active
#   no_refs.xlsx           openpyxl.xlsx with the last rows edited by hand: a row and
#                          cells without "r", a text of blanks, an escaped carriage return
#   values.xls             xlwt (BIFF8): the values of values.xlsx, "Data" second and active
#   row_past_limit.xlsx    values.xlsx with one cell moved to A1048577
#   column_past_limit.xlsx values.xlsx with one cell moved to XFE1
#   encrypted_member.xlsx  values.xlsx with the encryption flag set on the sheet member
#   truncated.xlsx         the first half of values.xlsx
#   not_a_zip.xlsx         a text file under an .xlsx name
import ctypes
import datetime
import struct
import zipfile

import openpyxl
import xlwt


class LxwDatetime(ctypes.Structure):
    _fields_ = [("year", ctypes.c_int), ("month", ctypes.c_int), ("day", ctypes.c_int),
                ("hour", ctypes.c_int), ("min", ctypes.c_int), ("sec", ctypes.c_double)]


class LxwRichTuple(ctypes.Structure):
    _fields_ = [("format", ctypes.c_void_p), ("string", ctypes.c_char_p)]


def write_xlsx_libxlsxwriter():
    lxw = ctypes.CDLL("libxlsxwriter.so.4")
    for name in ["workbook_new", "workbook_add_worksheet", "workbook_add_format"]:
        getattr(lxw, name).restype = ctypes.c_void_p
    vp, u32, u16, cs = ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint16, ctypes.c_char_p
    lxw.workbook_new.argtypes = [cs]
    lxw.workbook_add_worksheet.argtypes = [vp, cs]
    lxw.workbook_add_format.argtypes = [vp]
    lxw.format_set_bold.argtypes = [vp]
    lxw.format_set_num_format.argtypes = [vp, cs]
    lxw.worksheet_write_string.argtypes = [vp, u32, u16, cs, vp]
    lxw.worksheet_write_number.argtypes = [vp, u32, u16, ctypes.c_double, vp]
    lxw.worksheet_write_boolean.argtypes = [vp, u32, u16, ctypes.c_int, vp]
    lxw.worksheet_write_blank.argtypes = [vp, u32, u16, vp]
    lxw.worksheet_write_datetime.argtypes = [vp, u32, u16, ctypes.POINTER(LxwDatetime), vp]
    lxw.worksheet_write_rich_string.argtypes = [vp, u32, u16, ctypes.POINTER(ctypes.POINTER(LxwRichTuple)), vp]
    lxw.worksheet_write_formula_str.argtypes = [vp, u32, u16, cs, vp, cs]
    lxw.worksheet_write_formula_num.argtypes = [vp, u32, u16, cs, vp, ctypes.c_double]
    lxw.worksheet_activate.argtypes = [vp]
    lxw.workbook_close.argtypes = [vp]

    wb = lxw.workbook_new(b"values.xlsx")
    notes = lxw.workbook_add_worksheet(wb, b"Notes")
    data = lxw.workbook_add_worksheet(wb, b"Data")
    bold = lxw.workbook_add_format(wb)
    lxw.format_set_bold(bold)
    date = lxw.workbook_add_format(wb)
    lxw.format_set_num_format(date, b"yyyy-mm-dd")
    lxw.worksheet_write_string(notes, 0, 0, b"line 7, first survey", None)
    lxw.worksheet_write_number(notes, 1, 1, 42, None)
    for col, text in enumerate(["Ind", "A1-V", "I", "Профиль", "Date", "Flag"]):
        lxw.worksheet_write_string(data, 0, col, text.encode(), None)
    for col, value in enumerate([1, 12.5, 150.0]):
        lxw.worksheet_write_number(data, 1, col, value, None)
    lxw.worksheet_write_datetime(data, 1, 4, ctypes.byref(LxwDatetime(2024, 5, 17, 0, 0, 0.0)), date)
    lxw.worksheet_write_boolean(data, 1, 5, 1, None)
    for col, value in enumerate([2, -3e-05, 1e20]):
        lxw.worksheet_write_number(data, 2, col, value, None)
    runs = [LxwRichTuple(bold, b"Ri"), LxwRichTuple(None, b"ch ")]
    tuples = (ctypes.POINTER(LxwRichTuple) * 3)(*[ctypes.pointer(r) for r in runs], None)
    lxw.worksheet_write_rich_string(data, 2, 3, tuples, None)
    lxw.worksheet_write_number(data, 2, 4, 0.1 + 0.2, None)
    lxw.worksheet_write_boolean(data, 2, 5, 0, None)
    lxw.worksheet_write_number(data, 4, 0, 3, None)
    lxw.worksheet_write_blank(data, 4, 1, bold)
    lxw.worksheet_write_formula_str(data, 4, 2, b'="ca"&"ched"', None, b"cached")
    lxw.worksheet_write_formula_num(data, 4, 3, b"=A5*2", None, 6)
    lxw.worksheet_activate(data)
    assert lxw.workbook_close(wb) == 0


def write_xlsx_openpyxl():
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notes"
    notes["A1"] = "line 7"
    data = wb.create_sheet("Data")
    data.append(["Ind", "Профиль", 0.5])
    data["A3"] = "#DIV/0!"
    data["B3"] = "=A1*2"
    data["C3"] = 4
    data["A4"] = 5
    wb.active = 1
    wb.save("openpyxl.xlsx")


def write_xls():
    wb = xlwt.Workbook()
    notes = wb.add_sheet("Notes")
    notes.write(0, 0, "line 7, first survey")
    notes.write(1, 1, 42)
    data = wb.add_sheet("Data")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    rows = [["Ind", "A1-V", "I", "Профиль", "Date", "Flag"],
            [1, 12.5, 150.0, None, datetime.date(2024, 5, 17), True],
            [2, -3e-05, 1e20, "Rich ", 0.1 + 0.2, False]]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            data.write(r, c, value, date_style if isinstance(value, datetime.date) else xlwt.Style.default_style)
    data.write(4, 0, 3)
    data.set_selected(True)
    wb.set_active_sheet(1)
    wb.save("values.xls")


def rewrite(source, target, edit):
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            zout.writestr(item, edit(item.filename, zin.read(item.filename)))


def edit_sheet(part, old, new):
    def edit(name, data):
        if name == part:
            assert old in data, (part, old)
            data = data.replace(old, new)
        return data
    return edit


def set_encrypted_flag(source, target, member):
    raw = bytearray(open(source, "rb").read())
    pos = raw.find(b"PK\x01\x02")
    while pos >= 0:
        name_len = struct.unpack_from("<H", raw, pos + 28)[0]
        if raw[pos + 46:pos + 46 + name_len] == member.encode():
            struct.pack_into("<H", raw, pos + 8, struct.unpack_from("<H", raw, pos + 8)[0] | 1)
        pos = raw.find(b"PK\x01\x02", pos + 4)
    open(target, "wb").write(bytes(raw))


write_xlsx_libxlsxwriter()
write_xlsx_openpyxl()
write_xls()
rewrite("openpyxl.xlsx", "no_refs.xlsx", edit_sheet(
    "xl/worksheets/sheet2.xml", b'<row r="4"><c r="A4" t="n"><v>5</v></c></row>',
    b'<row r="4"><c r="B4" t="n"><v>5</v></c><c t="b"><v>1</v></c></row><row><c><v>6</v></c>'
    b'<c t="inlineStr"><is><t xml:space="preserve">  </t></is></c>'
    b'<c t="inlineStr"><is><t>a_x000D_b</t></is></c></row>'))
rewrite("values.xlsx", "row_past_limit.xlsx", edit_sheet("xl/worksheets/sheet2.xml", b'r="A5"', b'r="A1048577"'))
rewrite("values.xlsx", "column_past_limit.xlsx", edit_sheet("xl/worksheets/sheet2.xml", b'r="A5"', b'r="XFE5"'))
set_encrypted_flag("values.xlsx", "encrypted_member.xlsx", "xl/worksheets/sheet2.xml")
whole = open("values.xlsx", "rb").read()
open("truncated.xlsx", "wb").write(whole[:len(whole) // 2])
open("not_a_zip.xlsx", "w").write("Ind;A1-V\n1;12.5\n")
