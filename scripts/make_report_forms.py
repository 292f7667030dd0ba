#!/usr/bin/env python3
"""Writes the example report definitions and their form workbooks shipped in resources/xlsdef.

usage: scripts/make_report_forms.py [FOLDER]   (default: resources/xlsdef)

Each form has a head above and one detail block starting at the definition's BODYTOP: the
block (BODYCOUNT records) is what the report copies below itself when more records come.
"""
import os
import sys
from xml.sax.saxutils import quoteattr

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

THIN = Side(style="thin", color="808080")
BOX = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
HEAD_FILL = PatternFill("solid", fgColor="D9E1F2")
LABEL_FILL = PatternFill("solid", fgColor="F2F2F2")


def title(ws, text, last_col):
    ws.merge_cells(start_row=1, start_column=1, end_row=1, end_column=last_col)
    c = ws.cell(1, 1, text)
    c.font = Font(bold=True, size=14)
    c.alignment = Alignment(horizontal="center")
    ws.row_dimensions[1].height = 24


def label(ws, row, col, text, value_cols):
    """A head label and its value cell, merged over value_cols columns."""
    c = ws.cell(row, col, text)
    c.fill = LABEL_FILL
    c.border = BOX
    first = col + 1
    last = first + value_cols - 1
    if last > first:
        ws.merge_cells(start_row=row, start_column=first, end_row=row, end_column=last)
    for k in range(first, last + 1):
        ws.cell(row, k).border = BOX
    ws.cell(row, first).alignment = Alignment(vertical="top", wrap_text=True)
    return first


def columns(ws, row, captions, widths):
    for i, (caption, width) in enumerate(zip(captions, widths), start=1):
        c = ws.cell(row, i, caption)
        c.font = Font(bold=True)
        c.fill = HEAD_FILL
        c.border = BOX
        c.alignment = Alignment(horizontal="center")
        ws.column_dimensions[openpyxl.utils.get_column_letter(i)].width = width


def block(ws, top, count, ncols):
    for r in range(top, top + count):
        for k in range(1, ncols + 1):
            c = ws.cell(r, k)
            c.border = BOX
            c.alignment = Alignment(vertical="top", wrap_text=k > 1)


def definition(path, xlsfile, type_label, top, count, output, header, body, body2=()):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<LUDOC LUDOC-VERSION="2">',
             '  <XLSDEF XLSFILE=%s BODYTOP="%d" BODYCOUNT="%d" OUTPUTTYPE="%d" TYPE=%s>'
             % (quoteattr(xlsfile), top, count, output, quoteattr(type_label))]
    for element, cells in (("HEADER", header), ("BODY", body), ("BODY2", body2)):
        for name, row, col in cells:
            lines.append('    <%s NAME="%s" ROW="%d" COL="%d" />' % (element, name, row, col))
    lines += ["  </XLSDEF>", "</LUDOC>", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def table_form(folder):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "テーブル定義"
    title(ws, "テーブル定義書", 9)
    label(ws, 2, 1, "スキーマ", 3)
    label(ws, 2, 5, "テーブル名", 4)
    label(ws, 3, 1, "コメント", 8)
    label(ws, 4, 1, "格納タイプ", 3)
    label(ws, 4, 5, "RDエリア名", 4)
    label(ws, 5, 1, "キー項目", 8)
    columns(ws, 7, ["No", "カラム名", "データ型", "長さ", "精度", "必須", "デフォルト値",
                    "主キー", "コメント"], [5, 24, 14, 7, 7, 6, 18, 7, 36])
    block(ws, 8, 40, 9)
    ws.print_title_rows = "7:7"
    wb.save(os.path.join(folder, "tabledef.xlsx"))
    definition(os.path.join(folder, "テーブル定義書.def"), "tabledef.xlsx", "テーブル定義",
               8, 40, 1,
               [("SCHEMA", 2, 2), ("TABLENAME", 2, 6), ("COMMENT", 3, 2),
                ("STORAGETYPE", 4, 2), ("STORAGE", 4, 6), ("PARTKEY", 5, 2)],
               [("SEQ", 1, 1), ("COLUMNNAME", 1, 2), ("DTYPE", 1, 3), ("LENGTH", 1, 4),
                ("SCALE", 1, 5), ("NOTNULL", 1, 6), ("DEFAULT", 1, 7), ("PK", 1, 8),
                ("COMMENT", 1, 9)],
               [("SEQ", 1, 1), ("CONSTNAME", 1, 2), ("CONSTVALUE", 1, 3)])


def view_form(folder):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "ビュー定義"
    title(ws, "ビュー定義書", 8)
    label(ws, 2, 1, "スキーマ", 3)
    label(ws, 2, 5, "ビュー名", 3)
    label(ws, 3, 1, "コメント", 7)
    label(ws, 4, 1, "DDL文", 7)
    ws.row_dimensions[4].height = 150
    columns(ws, 6, ["No", "カラム名", "データ型", "長さ", "精度", "必須", "デフォルト値",
                    "コメント"], [5, 24, 14, 7, 7, 6, 18, 40])
    block(ws, 7, 40, 8)
    ws.print_title_rows = "6:6"
    wb.save(os.path.join(folder, "viewdef.xlsx"))
    definition(os.path.join(folder, "ビュー定義書.def"), "viewdef.xlsx", "ビュー定義", 7, 40, 0,
               [("SCHEMA", 2, 2), ("VIEWNAME", 2, 6), ("COMMENT", 3, 2), ("DDL", 4, 2)],
               [("SEQ", 1, 1), ("COLUMNNAME", 1, 2), ("DTYPE", 1, 3), ("LENGTH", 1, 4),
                ("SCALE", 1, 5), ("NOTNULL", 1, 6), ("DEFAULT", 1, 7), ("COMMENT", 1, 8)])


def object_list_form(folder):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "オブジェクト一覧"
    title(ws, "オブジェクト一覧", 6)
    label(ws, 2, 1, "オブジェクトタイプ", 2)
    label(ws, 3, 1, "スキーマ", 2)
    columns(ws, 5, ["No", "オブジェクト名", "スキーマ", "作成日", "更新日", "コメント"],
            [6, 30, 14, 20, 20, 40])
    block(ws, 6, 50, 6)
    ws.print_title_rows = "5:5"
    wb.save(os.path.join(folder, "objlist.xlsx"))
    definition(os.path.join(folder, "オブジェクト一覧.def"), "objlist.xlsx", "オブジェクト一覧",
               6, 50, 0,
               [("OBJECTTYPE", 2, 2), ("SCHEMA", 3, 2)],
               [("SEQ", 1, 1), ("OBJECTNAME", 1, 2), ("SCHEMA", 1, 3), ("CDATE", 1, 4),
                ("UDATE", 1, 5), ("COMMENT", 1, 6)])


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "xlsdef")
    os.makedirs(folder, exist_ok=True)
    table_form(folder)
    view_form(folder)
    object_list_form(folder)


if __name__ == "__main__":
    main()
