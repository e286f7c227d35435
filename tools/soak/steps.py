"""Random steps over a crosstab, each a few script lines picked for the worksheet last printed.

A step is chosen from what the worksheet shows (its labels, data cells, worksheets), so that
most steps apply; one that zvxl refuses is dropped by the chain and another is drawn. Ranks,
hides, deletes, suppression and subsets carry the most weight, since their combinations are
what saved reports have got wrong.
"""

from sheets import cell_name

PLACE = '> menu "File/Place In/Current worksheet"'
PLACE_NEW = '> menu "File/Place In/New worksheet"'
BREAKAGE_OK = "> [Subset Breakage] ok"

# The cubes a chain may use, with what their dimension viewer and filter popups offer.
CUBES = {
    "soak.mdc": {
        "nodes": ["Time", "All products", "World", "Time/2023", "Time/2024", "Time/All quarters",
                  "All products/Camping", "All products/Hiking", "World/Norway",
                  "World/Canada"],
        "context": [(1, "2023"), (1, "2024"), (1, "All quarters"), (2, "Camping"), (2, "Hiking"),
                    (3, "Norway"), (3, "Austria"), (3, "Canada"), (4, "Cost"), (4, "Units"),
                    (4, "Revenue")],
        "find": ["Q1", "Q4", "Tent", "2024", "o"],
        "parentage": ["Time/2023", "Time/All quarters", "All products/Hiking", "World"],
        "advanced_levels": ["Year", "Quarter"],
    },
    "sales.mdc": {
        "nodes": ["Time", "All products", "World", "All channels", "Time/2023",
                  "All products/Camping", "World/Europe"],
        "context": [(1, "2024"), (2, "Hiking"), (3, "Europe"), (4, "Online"), (5, "Cost"),
                    (5, "Margin %")],
        "find": ["Q1", "Tent", "Europe"],
        "parentage": ["Time/2023", "All products/Camping", "World/Europe"],
        "advanced_levels": ["Year", "Quarter", "Month"],
    },
}

# The navigator's grid shows this many rows and columns of the report without scrolling.
GRID_ROWS, GRID_COLS = 24, 6


class Generator:
    def __init__(self, rng, cube):
        self.rng = rng
        self.cube = cube
        self.info = CUBES[cube]
        self.subsets = 0  # subsets saved so far in the navigator's subset viewer
        self.placed_subsets = False  # a kept step placed one on an axis
        self.sheet_count = 1

    def keep(self, step):
        """Told of each step the chain keeps."""
        if any(line.startswith("> [Navigator] drag tree 752") for line in step):
            self.placed_subsets = True

    # -- helpers over the printed worksheet ------------------------------------------------------

    def _visible(self, cells):
        return [(r, c) for (r, c) in cells if r < GRID_ROWS and c < GRID_COLS]

    def _label(self, sheet, axis=None):
        rows, cols = self._visible(sheet.row_labels()), self._visible(sheet.col_labels())
        pool = rows if axis == "rows" else cols if axis == "cols" else rows + cols
        return self.rng.choice(pool) if pool else None

    def _rank_labels(self, sheet):
        return [rc for rc in self._visible(sheet.row_labels() + sheet.col_labels())
                if sheet.get(*rc).startswith("Rank(")]

    def _nav(self, *lines, place=None):
        place = place or (PLACE_NEW if self.rng.random() < 0.05 else PLACE)
        return ["navigator", *lines, place]

    # -- the steps -------------------------------------------------------------------------------

    def step(self, sheet):
        kinds = [
            (self.rank, 10), (self.hide, 8), (self.delete, 6), (self.suppress, 5),
            (self.subset, 6), (self.drill, 7), (self.nest, 4), (self.lowest, 2),
            (self.unhide, 2), (self.hide_rank, 3), (self.currency, 2), (self.context, 2),
            (self.undo, 3), (self.swap, 2), (self.update, 2), (self.refresh, 1),
            (self.new_sheet, 1),
        ]
        total = sum(w for _, w in kinds)
        while True:
            pick = self.rng.uniform(0, total)
            for kind, weight in kinds:
                pick -= weight
                if pick <= 0:
                    break
            lines = kind(sheet)
            if lines:
                return lines

    def drill(self, sheet):
        at = self._label(sheet)
        if not at:
            return None
        if self.rng.random() < 0.6:
            return [f"drill {cell_name(*at)}"]
        return self._nav(f"> dblclick {at[0]} {at[1]}", *self._maybe_breakage())

    def lowest(self, sheet):
        at = self._label(sheet)
        if not at:
            return None
        return self._nav(f"> cell {at[0]} {at[1]}",
                         '> menu "Explore/Drill Down to Lowest Level"', *self._maybe_breakage())

    def delete(self, sheet):
        at = self._label(sheet)
        if not at:
            return None
        r, c = at
        what = self.rng.choice(["Level", "Category", "Level", "Category", "zvxl"])
        if what == "zvxl":
            return [f"delete-level {cell_name(r, c)}"]
        if self.rng.random() < 0.5:
            return self._nav(f"> context-menu {r} {c}", f'> choose "Delete {what}"',
                             *self._maybe_breakage())
        return self._nav(f"> cell {r} {c}", f'> menu "Edit/Delete/{what}"', *self._maybe_breakage())

    def _maybe_breakage(self):
        # A step on a subset's member asks first; without a subset on the axis no box opens.
        return [BREAKAGE_OK] if self.placed_subsets and self.rng.random() < 0.5 else []

    def hide(self, sheet):
        axis = self.rng.choice(["rows", "cols"])
        first = self._label(sheet, axis)
        if not first:
            return None
        r, c = first
        if self.rng.random() < 0.4:
            # a range of labels along the axis
            r2, c2 = (min(r + self.rng.randint(1, 3), GRID_ROWS - 1), c) if axis == "rows" else \
                (r, min(c + self.rng.randint(1, 2), GRID_COLS - 1))
            select = f"> select {r} {c} {r2} {c2}"
        else:
            select = f"> cell {r} {c}"
        which = "Unselected" if self.rng.random() < 0.2 else "Selected"
        if self.rng.random() < 0.5:
            return self._nav(select, f"> context-menu {r} {c}", f'> choose "Hide/{which} Categories"')
        return self._nav(select, f'> menu "View/Hide/{which} Categories"')

    def hide_rank(self, sheet):
        ranks = self._rank_labels(sheet)
        if not ranks:
            return self.rank(sheet)
        r, c = self.rng.choice(ranks)
        return self._nav(f"> context-menu {r} {c}", '> choose "Hide/Selected Categories"')

    def unhide(self, sheet):
        at = self._label(sheet)
        if not at:
            return None
        return self._nav(f"> cell {at[0]} {at[1]}", '> menu "View/Unhide"')

    def suppress(self, sheet):
        which = self.rng.choice(["Rows and Columns", "Rows Only", "Columns Only"])
        at = self._label(sheet)
        if at and self.rng.random() < 0.4:
            return self._nav(f"> context-menu {at[0]} {at[1]}", f'> choose "Suppress Zeros/{which}"')
        return self._nav(f'> menu "Explore/Suppress Zeros/{which}"')

    def rank(self, sheet):
        """The Rank dialog with every choice it offers, from a label or a data cell."""
        # a rank's own labels and ordinals rank nothing
        rank_rows = {r for r, c in self._rank_labels(sheet) if c < sheet.label_cols()}
        rank_cols = {c for r, c in self._rank_labels(sheet) if r < sheet.label_rows()}
        pool = [(r, c) for (r, c) in
                self._visible(sheet.row_labels() + sheet.col_labels() + sheet.data_cells())
                if r not in rank_rows and c not in rank_cols]
        lines = []
        if pool and self.rng.random() < 0.8:
            r, c = self.rng.choice(pool)
            lines.append(f"> cell {r} {c}")
        lines.append('> menu "Explore/Rank..."')
        rng = self.rng
        if rng.random() < 0.4:
            lines.append("> click " + rng.choice(["1092", "1093"]))  # rows or columns
        show = rng.choice(["all", "all", "top", "bottom"])
        if show == "top":
            lines += ["> click 1098", f'> type 1101 "{rng.randint(1, 3)}"']
        elif show == "bottom":
            lines += ["> click 1099", f'> type 1104 "{rng.randint(1, 3)}"']
        if rng.random() < 0.3:
            lines.append("> click " + rng.choice(["1102", "1103"]))  # lowest or highest first
        if rng.random() < 0.6:
            lines.append('> select 1115 "' + rng.choice(["None", "Ascending", "Descending"]) + '"')
        if rng.random() < 0.5:
            lines.append("> check 1091 " + rng.choice(["off", "on"]))
        lines.append("> ok")
        return self._nav(*lines)

    def _drop(self, sheet):
        """Where a node is dropped: a zone of a row or column label, or of the first data cells
        (a new row level from the first data column, a new column level from the first row)."""
        if self.rng.random() < 0.15:
            r, c = sheet.label_rows(), sheet.label_cols()
            return (r, c, 1) if self.rng.random() < 0.5 else (r, c, 8)
        at = self._label(sheet)
        if not at:
            return None
        zones = [1, 2, 3, 4, 5] if at in sheet.row_labels() else [2, 4, 6, 7, 8]
        return (*at, self.rng.choice(zones))

    def nest(self, sheet):
        """A dimension's node dropped beside or within the labels (a new level, a category)."""
        node = self.rng.choice(self.info["nodes"])
        drop = self._drop(sheet)
        if not drop:
            return None
        return self._nav(f'> drag tree 753 "{node}" to {drop[0]} {drop[1]} {drop[2]}')

    def subset(self, sheet):
        """A find, parentage or advanced subset saved, and dropped on a zone of a label."""
        rng = self.rng
        kind = rng.choice(["find", "find", "parentage", "advanced"])
        if kind == "find":
            text = rng.choice(self.info["find"])
            name = f'Contains ""{text}"" (Long name in All dimensions)'
            make = ['> menu "Explore/Subsets/Find..."', f'> [Find in Cube] type 1207 "{text}"',
                    "> click 1231", "> click 1228", "> click 2"]
        elif kind == "parentage":
            node = rng.choice(self.info["parentage"])
            name = f"Next level children of ({node.split('/')[-1]})"
            make = [f'> tree 753 select "{node}"', '> menu "Explore/Subsets/Parentage..."',
                    '> [Parentage Subset] click "Next level children"', '> click "Save Subset"',
                    "> click Close"]
        else:
            level = rng.choice(self.info["advanced_levels"])
            name = f"Soak {level} {self.subsets + 1}"
            make = ['> menu "Explore/Subsets/Advanced..."', f'> [Advanced Subset] type 1130 "{name}"',
                    f'> check 1137 "{level}" on', "> click 1030", "> click 1147"]
        drop = self._drop(sheet)
        if not drop:
            return None
        self.subsets += 1
        return self._nav(*make, f'> [Navigator] drag tree 752 "{name}" to {drop[0]} {drop[1]} {drop[2]}')

    def currency(self, sheet):
        choice = self.rng.choice(["Euro", "US dollar", "Norwegian krone"]) \
            if self.cube == "soak.mdc" else self.rng.choice(["Euro", "US dollar", "Canadian dollar"])
        return self._nav('> menu "Explore/Convert Currency..."', f'> select 1202 "{choice}"', "> ok")

    def context(self, sheet):
        n, category = self.rng.choice(self.info["context"])
        return [f'context {n} "{category}"']

    def undo(self, sheet):
        """A step in the navigator, then Edit/Undo (once or twice)."""
        inner = self.rng.choice([self.hide, self.rank, self.delete, self.drill, self.suppress])(sheet)
        if not inner or inner[0] != "navigator":
            return None
        undo = ['> menu "Edit/Undo"'] * self.rng.choice([1, 1, 1, 1, 2])
        return inner[:-1] + undo + [inner[-1]]

    def swap(self, sheet):
        return self._nav('> menu "Explore/Swap Rows and Columns"')

    def update(self, sheet):
        return ["update"]

    def refresh(self, sheet):
        return ["refresh"]

    def new_sheet(self, sheet):
        self.sheet_count += 1
        name = f"Soak{self.sheet_count}"
        other = self.rng.choice(list(CUBES))
        return [f"sheet {name}", f"open {other}", f"attach {other}"]
