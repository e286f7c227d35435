"""Printed worksheets: cut out of zvxl's output, read into cells, compared."""

import re

# What a command prints is framed by the help lines of two commands, which nothing else prints:
# the script writes `help show` before it and `help help` after it.
_BEGIN_LINE = "show [formulas]"
_END_LINE = "help [COMMAND]"


def framed(command):
    """Script lines that run the command with its output between the two markers."""
    return ["help show", command, "help help"]


def framed_outputs(output):
    """The framed outputs of a run's standard output, in order."""
    found, current = [], None
    for line in output.splitlines():
        if line.startswith(_BEGIN_LINE):
            current = []
        elif line.startswith(_END_LINE) and current is not None:
            found.append("\n".join(current))
            current = None
        elif current is not None:
            current.append(line)
    return found


def sheet_listing(text):
    """(names, active) from what `sheet` printed: a line per worksheet, the active one after "* "."""
    names, active = [], None
    for line in text.splitlines():
        if line.startswith(("* ", "  ")):
            names.append(line[2:])
            if line.startswith("* "):
                active = line[2:]
    return names, active


class Sheet:
    """The cells of one printed worksheet: filter line, then rows of cells by column."""

    def __init__(self, text):
        self.text = text
        lines = text.splitlines()
        self.filter = lines[0] if lines and lines[0].startswith("Filter:") else ""
        self.cells = {}
        self.rows = 0
        self.cols = 0
        table = lines[1:] if self.filter else lines
        if not table:
            return
        header = table[0]
        # `show` prints the columns in use, which need not begin at A.
        heads = [(m.start(), _column_index(m.group())) for m in
                 re.finditer(r"(?<= )[A-Z]+(?= |$)", header)]
        if not heads:
            return
        self.cols = heads[-1][1] + 1
        for line in table[1:]:
            m = re.match(r"^(\d+)", line)
            if not m:
                continue
            row = int(m.group(1)) - 1
            self.rows = max(self.rows, row + 1)
            for i, (start, column) in enumerate(heads):
                end = heads[i + 1][0] if i + 1 < len(heads) else None
                value = line[start:end].strip() if len(line) > start else ""
                if value:
                    self.cells[(row, column)] = value

    def get(self, r, c):
        return self.cells.get((r, c), "")

    def label_rows(self):
        """Rows above the data: the leading empty cells of column A."""
        r = 0
        while r < self.rows and not self.get(r, 0):
            r += 1
        return r

    def label_cols(self):
        """Columns left of the data: the leading empty cells of row 1."""
        c = 0
        while c < self.cols and not self.get(0, c):
            c += 1
        return c

    def row_labels(self):
        nr, nc = self.label_rows(), self.label_cols()
        return [(r, c) for (r, c) in sorted(self.cells) if r >= nr and c < nc]

    def col_labels(self):
        nr, nc = self.label_rows(), self.label_cols()
        return [(r, c) for (r, c) in sorted(self.cells) if r < nr and c >= nc]

    def data_cells(self):
        nr, nc = self.label_rows(), self.label_cols()
        return [(r, c) for r in range(nr, self.rows) for c in range(nc, self.cols)]

    def data_columns(self):
        """Each column right of the row labels as the tuple of its cells."""
        return [tuple(self.get(r, c) for r in range(self.rows))
                for c in range(self.label_cols(), self.cols)]

    def data_columns_labels(self):
        nr = self.label_rows()
        return [column[:nr] for column in self.data_columns()]

    def data_rows(self):
        """Each row below the column labels as the tuple of its cells."""
        nr = self.label_rows()
        return [tuple(self.get(r, c) for c in range(self.cols)) for r in range(nr, self.rows)]


def _column_index(letters):
    index = 0
    for letter in letters:
        index = index * 26 + ord(letter) - 64
    return index - 1


def cell_name(r, c):
    """Worksheet address of a 0-based cell: (2, 0) is A3."""
    letters = ""
    c += 1
    while c:
        c, rem = divmod(c - 1, 26)
        letters = chr(65 + rem) + letters
    return f"{letters}{r + 1}"


def difference_kind(expected, got):
    """A short name for how one printed worksheet differs from another, for grouping findings."""
    a, b = Sheet(expected), Sheet(got)
    if a.filter != b.filter:
        return "filter line differs"
    for axis, lines_a, lines_b in (("rows", a.data_rows(), b.data_rows()),
                                   ("columns", a.data_columns(), b.data_columns())):
        if lines_a and not lines_b:
            return f"every one of the {axis} lost"
        if len(lines_b) < len(lines_a):
            return f"{axis} lost"
        if len(lines_b) > len(lines_a):
            return f"{axis} added"
        if lines_a != lines_b and sorted(lines_a) == sorted(lines_b):
            return f"{axis} moved"
    labels_a = [r[:a.label_cols()] for r in a.data_rows()] + a.data_columns_labels()
    labels_b = [r[:b.label_cols()] for r in b.data_rows()] + b.data_columns_labels()
    return "labels differ" if labels_a != labels_b else "values differ"
