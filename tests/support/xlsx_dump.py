#!/usr/bin/python3
"""Prints a workbook as JSON for the tests: per sheet its cells (texts and styles), merged
ranges, column widths, row heights and auto-filter. Run with Debian's own interpreter, which
has openpyxl. With --serve, reads one path a line from its input and answers each with a line of
JSON ({"error": ...} for a book it cannot read) until its input ends: a test reading several
books imports openpyxl once."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def colour(value):
    if value is None or value.type != "rgb" or not isinstance(value.rgb, str):
        return None
    return "#" + value.rgb[-6:].upper()


def side(border):
    return {"style": border.style, "color": colour(border.color)} if border.style else None


def cell_json(cell):
    fill = cell.fill.fgColor if cell.fill and cell.fill.fill_type == "solid" else None
    return {
        "value": cell.value,
        "bold": bool(cell.font.b),
        "size": cell.font.sz,
        "font": colour(cell.font.color),
        "fill": colour(fill),
        "wrap": bool(cell.alignment.wrap_text),
        "horizontal": cell.alignment.horizontal,
        "vertical": cell.alignment.vertical,
        "border": [side(cell.border.left), side(cell.border.right),
                   side(cell.border.top), side(cell.border.bottom)],
    }


def widths(sheet):
    # openpyxl keeps one entry for a range of columns of equal width, under its first letter.
    found = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.customWidth and dimension.min:
            for index in range(dimension.min, dimension.max + 1):
                found[get_column_letter(index)] = dimension.width
    return found


def sheet_json(sheet):
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None or cell.has_style:
                cells[cell.coordinate] = cell_json(cell)
    return {
        "name": sheet.title,
        "cells": cells,
        "merged": [str(r) for r in sorted(sheet.merged_cells.ranges, key=lambda r: (r.min_row, r.min_col))],
        "widths": widths(sheet),
        "heights": {str(k): d.height for k, d in sheet.row_dimensions.items() if d.height is not None},
        "autoFilter": sheet.auto_filter.ref,
    }


def book_json(path):
    book = openpyxl.load_workbook(path)
    return {"sheets": [sheet_json(s) for s in book.worksheets]}


def serve():
    for line in sys.stdin:
        try:
            answer = book_json(line.rstrip("\n"))
        except Exception as error:  # the test reports it
            answer = {"error": repr(error)}
        sys.stdout.write(json.dumps(answer, ensure_ascii=False) + "\n")
        sys.stdout.flush()


def main():
    if sys.argv[1] == "--serve":
        serve()
    else:
        json.dump(book_json(sys.argv[1]), sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
