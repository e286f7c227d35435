"""The soak's reading of zvxl's output, and the one difference it lets pass."""

import unittest

from chain import _failed_line, Outcome
from sheets import Sheet, cell_name, difference_kind, framed, framed_outputs, sheet_listing

NESTED = """Filter: Time | All products | World | Revenue
   A      B     C             D        E
1               All products  Camping  Hiking
2  World  Time         21080    11720    9360
3         2023          9300     4960    4340
4         2024         11780     6760    5020"""


class PrintedSheets(unittest.TestCase):
    def test_cells_and_axes_of_a_nested_crosstab(self):
        sheet = Sheet(NESTED)
        self.assertEqual(sheet.filter, "Filter: Time | All products | World | Revenue")
        self.assertEqual((sheet.label_rows(), sheet.label_cols()), (1, 2))
        self.assertEqual(sheet.get(0, 2), "All products")
        self.assertEqual(sheet.row_labels(), [(1, 0), (1, 1), (2, 1), (3, 1)])
        self.assertEqual(sheet.col_labels(), [(0, 2), (0, 3), (0, 4)])
        self.assertEqual(sheet.data_rows()[2], ("", "2024", "11780", "6760", "5020"))

    def test_a_print_whose_columns_begin_after_a(self):
        # What a load that lost every row prints: the column labels alone, from column C.
        lost = ("Filter: Time | All products | World | Revenue\n"
                "   C             D        E\n"
                "1  All products  Camping  Hiking")
        sheet = Sheet(lost)
        self.assertEqual(sheet.get(0, 2), "All products")
        self.assertEqual(sheet.get(0, 4), "Hiking")
        self.assertEqual(difference_kind(NESTED, lost), "every one of the rows lost")

    def test_framed_outputs_and_the_sheet_listing(self):
        self.assertEqual(framed("sheet"), ["help show", "sheet", "help help"])
        out = ("Filter: x\nshow [formulas]  print ...\n* Soak2\n  Sheet1\n"
               "help [COMMAND]  list ...\nmore\n")
        printed = framed_outputs(out)
        self.assertEqual(printed, ["* Soak2\n  Sheet1"])
        self.assertEqual(sheet_listing(printed[0]), (["Soak2", "Sheet1"], "Soak2"))

    def test_cell_names(self):
        for (r, c), name in (((0, 0), "A1"), ((2, 0), "A3"), ((0, 25), "Z1"), ((9, 27), "AB10")):
            self.assertEqual(cell_name(r, c), name)

    def test_kinds_of_difference(self):
        rows = NESTED.splitlines()
        cases = [
            ("\n".join(rows[:4]), "rows lost"),
            ("\n".join(rows[:3]), "every one of the rows lost"),
            ("\n".join(rows[:4] + ["3" + rows[5][1:], "4" + rows[4][1:]]), "rows moved"),
            (NESTED.replace("11780", "11781"), "values differ"),
            (NESTED.replace("Hiking", "Winter"), "labels differ"),
            (NESTED.replace("Revenue", "Cost"), "filter line differs"),
        ]
        for got, kind in cases:
            with self.subTest(kind=kind):
                self.assertEqual(difference_kind(NESTED, got), kind)


class Outcomes(unittest.TestCase):
    def test_the_line_an_error_names(self):
        self.assertEqual(_failed_line(Outcome(1, "", "[Navigator] -> Cancel\n"
                                                    "error: line 5: menu item \"Unhide\" is grayed\n")), 5)
        self.assertGreater(_failed_line(Outcome(1, "", "")), 10 ** 6)

    def test_crashes_are_told_from_refusals(self):
        self.assertTrue(Outcome(-11, "", "").crashed)
        self.assertTrue(Outcome(1, "", "==1==ERROR: AddressSanitizer: heap-use-after-free").crashed)
        self.assertFalse(Outcome(1, "", "error: line 3: drill: nothing to drill").crashed)


if __name__ == "__main__":
    unittest.main()
