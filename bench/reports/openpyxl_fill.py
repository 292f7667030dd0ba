"""Fills a report form as the program does, with openpyxl: copies the detail block below itself
for every further block (values, styles, row heights), writes the head and the records, saves.

usage: openpyxl_fill.py table|list FORM OUT COUNT   (prints the seconds taken)
The data is the same as report_bench's.
"""
import copy
import sys
import time

import openpyxl


def table_records(n):
    records = []
    for i in range(1, n + 1):
        records.append([i, "COLUMN_%04d" % i, "VARCHAR" if i % 3 else "DECIMAL",
                        40 if i % 3 else 10, None if i % 3 else 2, "Y" if i == 1 else None,
                        None if i % 5 else "'なし'", "Y" if i == 1 else None, "列 %d の説明" % i])
    records.append([None] * 9)
    for i in range(1, 4):
        records.append([i, "CHK_%d" % i, "(COLUMN_%04d > 0)" % i] + [None] * 6)
    records.append([None] * 9)
    for i in range(1, 3):
        records.append([3 + i, "IX_%d" % i, "COLUMN_%04d" % (i + 1)] + [None] * 6)
    head = {(2, 2): "SCOTT", (2, 6): "WIDE", (3, 2): "横に広い表", (4, 2): "標準"}
    return 8, 40, head, records


def list_records(n):
    records = [[i, "TABLE_%05d" % i, "SCOTT", "2026/01/02 03:04:05", "2026/02/03 04:05:06",
                "表 %d" % i] for i in range(1, n + 1)]
    return 6, 50, {(2, 2): "TABLE", (3, 2): "SCOTT"}, records


def main():
    kind, form, out, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    start = time.perf_counter()
    top, per_block, head, records = (table_records if kind == "table" else list_records)(count)
    wb = openpyxl.load_workbook(form)
    ws = wb.active
    blocks = (len(records) + per_block - 1) // per_block
    width = ws.max_column
    for k in range(1, blocks):
        for r in range(top, top + per_block):
            target = r + k * per_block
            for c in range(1, width + 1):
                src = ws.cell(r, c)
                dst = ws.cell(target, c)
                dst.value = src.value
                if src.has_style:
                    dst._style = copy.copy(src._style)
            height = ws.row_dimensions[r].height
            if height is not None:
                ws.row_dimensions[target].height = height
    for (r, c), v in head.items():
        ws.cell(r, c, v)
    for i, record in enumerate(records):
        for c, v in enumerate(record, start=1):
            ws.cell(top + i, c, v)
    ws.sheet_view.selection[0].activeCell = "A1"
    wb.save(out)
    print("%.3f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
