"""Prints an Office Open XML workbook as another program reads it, one line per item, in UTF-8:

active NAME                      (the sheet the workbook opens on)
sheet NAME
gridlines off                    (when the sheet hides them)
protected [with a password]      (when the sheet is protected)
width COLUMN CHARACTERS FILE     (each column the file gives a width, as the spreadsheet shows
                                  it and as the file holds it, padding included)
CELL KIND VALUE | FORMAT | bold | LEFT,TOP,BOTTOM,RIGHT | COMMENT

KIND is n (number), t (text), b (boolean), e (an error value), f (a formula: FORMULA = CACHED)
or - (no value). Texts
and comments are shown with the format's _xHHHH_ escapes read, and with repr() so that control
characters and line breaks are seen. Only cells with a value, a look of their own or a comment
are printed.
"""
import sys

import openpyxl
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.utils.escape import unescape
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse


def read_string_table(xml_source):
    # openpyxl's own reader drops every "x005F_" and leaves the other escapes: the texts are
    # decoded here in one pass instead, as a spreadsheet program reads them.
    strings = []
    for _, node in iterparse(xml_source):
        if node.tag == "{%s}si" % SHEET_MAIN_NS:
            strings.append(unescape(Text.from_tree(node).content))
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = read_string_table


def width_in_characters(width):
    # The file holds the width with the cell padding; the spreadsheet shows it in characters of
    # a 7-pixel digit, 5 pixels of padding (12 pixels for one character below one).
    pixels = int(width * 7 + 0.5)
    characters = (pixels - 5) / 7 if pixels > 12 else pixels / 12
    return f"{round(characters, 2):g}"


def value_text(cell, cached):
    value = cell.value
    if value is None:
        return "-"
    if cell.data_type == "e":
        return f"e {value}"
    if cell.data_type == "f":
        return f"f {value} = {cached!r}"
    if isinstance(value, bool):
        return f"b {value}"
    if isinstance(value, (int, float)):
        return f"n {value!r}"
    return f"t {value!r}"


def look_text(cell):
    edges = (cell.border.left, cell.border.top, cell.border.bottom, cell.border.right)
    return " | ".join([
        cell.number_format,
        "bold" if cell.font.b else "plain",
        ",".join(edge.style or "-" for edge in edges),
        repr(unescape(cell.comment.text)) if cell.comment else "-",
    ])


def main(path):
    book = openpyxl.load_workbook(path)
    cached_book = openpyxl.load_workbook(path, data_only=True)
    print(f"active {book.active.title}")
    for sheet, cached_sheet in zip(book.worksheets, cached_book.worksheets):
        print(f"sheet {sheet.title}")
        if sheet.sheet_view.showGridLines is False:
            print("gridlines off")
        if sheet.protection.sheet:
            print("protected with a password" if sheet.protection.password else "protected")
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            print(f"width {letter} {width_in_characters(dimension.width)} {dimension.width:g}")
        for row in sheet.iter_rows():
            for cell in row:
                line = f"{value_text(cell, cached_sheet[cell.coordinate].value)} | {look_text(cell)}"
                if line != "- | General | plain | -,-,-,- | -":
                    print(f"{cell.coordinate} {line}")


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    main(sys.argv[1])
