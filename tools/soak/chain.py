"""One chain: random steps laid out in zvxl, then saved, written, loaded and read back, compared.

The saving run lays out the steps before the save, saves the workbook and writes the report,
then takes the further steps. A new zvxl loads the workbook (shown, updated, the further steps,
saved again), a second loads that second save, and a third reads the report file onto its
worksheet (written again at once, then updated). Every printed worksheet must equal the saving
run's at the same point, and a report read and written again must be the bytes it was read from.
"""

import difflib
import os
import random
import shutil
import signal
import subprocess
import tempfile

from sheets import Sheet, difference_kind, framed, framed_outputs, sheet_listing
from steps import CUBES, Generator

RUN_TIMEOUT = 300  # seconds; generous for a busy machine under sanitizers


class Zvxl:
    """Runs zvxl scripts in one chain's folder, with a home and a state folder of its own."""

    def __init__(self, zvxl, samples, folder):
        self.zvxl, self.folder = os.path.abspath(zvxl), folder
        os.makedirs(os.path.join(folder, "home"), exist_ok=True)
        os.makedirs(os.path.join(folder, "zh"), mode=0o700, exist_ok=True)
        for cube in CUBES:
            shutil.copy(os.path.join(os.path.abspath(samples), cube), folder)
        self.env = dict(os.environ, HOME=os.path.join(folder, "home"),
                        ZVXL_HOME=os.path.join(folder, "zh"))

    def run(self, lines, name="run.zvs"):
        script = os.path.join(self.folder, name)
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        try:
            done = subprocess.run([self.zvxl, name], cwd=self.folder, env=self.env,
                                  capture_output=True, timeout=RUN_TIMEOUT)
            status = done.returncode
            out, err = done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            status, out, err = "timeout", "", ""
        return Outcome(status, out, err)

    def read(self, name):
        try:
            with open(os.path.join(self.folder, name), "rb") as f:
                return f.read()
        except OSError:
            return None


class Outcome:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err

    @property
    def crashed(self):
        """Ended by a signal or a sanitizer's report, not by a refused command."""
        return self.status == "timeout" or (isinstance(self.status, int) and self.status < 0) or \
            "Sanitizer" in self.err or "runtime error:" in self.err

    def failure(self):
        if self.status == "timeout":
            return "hang"
        if isinstance(self.status, int) and self.status < 0:
            return "crash (" + signal.Signals(-self.status).name + ")"
        if self.crashed:
            return "sanitizer report"
        return "failed"


def show_all(sheets, active):
    """Print every worksheet, then make the active one active again."""
    lines = []
    for name in sheets:
        lines += [f'sheet "{name}"', *framed("show")]
    return lines + [f'sheet "{active}"']


class Chain:
    """A chain's steps: before the save (`before`) and after it (`after`), each a list of lines."""

    def __init__(self, cube, before, after):
        self.cube, self.before, self.after = cube, before, after

    def opening(self):
        return [f"open {self.cube}", "attach"]


PROBE_BATCH = 3  # steps drawn at a time, from the worksheet printed before the first of them


def generate(seed, zvxl, min_steps=3, max_steps=9):
    """A chain from the seed: steps are drawn a few at a time and tried after the ones kept; a
    step zvxl refuses is dropped (the error names its line), and those before it are kept.

    Answers the chain, or a finding when a step alone already crashes zvxl."""
    rng = random.Random(seed)
    cube = "soak.mdc" if rng.random() < 0.75 else "sales.mdc"
    gen = Generator(rng, cube)
    before_count = rng.randint(min_steps, max_steps)
    wanted = before_count + rng.randint(0, 3)
    opening = [f"open {cube}", "attach"]
    outcome = zvxl.run(opening + framed("show"))
    if outcome.status != 0:
        return None, Finding("layout", outcome.failure(), Chain(cube, [], []), outcome)
    sheet = Sheet(framed_outputs(outcome.out)[-1])
    kept, draws = [], 0
    while len(kept) < wanted and draws < 3 * wanted:
        batch = [gen.step(sheet) for _ in range(min(PROBE_BATCH, wanted - len(kept)))]
        draws += len(batch)
        lines = opening + [l for s in kept for l in s]
        ends = []  # the script line (1-based) of each drawn step's last line
        for step in batch:
            lines += step
            ends.append(len(lines))
            lines += framed("show")
        outcome = zvxl.run(lines)
        if outcome.crashed:
            taken = [s for s, end in zip(batch, ends) if end - len(batch[0]) < _failed_line(outcome)]
            return None, Finding("a step", outcome.failure(), Chain(cube, kept + (taken or batch), []),
                                 outcome)
        printed = framed_outputs(outcome.out)
        failed = _failed_line(outcome) if outcome.status != 0 else None
        for step, end, text in zip(batch, ends, printed):
            if failed is not None and failed <= end:
                break
            kept.append(step)
            gen.keep(step)
            sheet = Sheet(text)
    split = min(before_count, len(kept))
    return Chain(cube, kept[:split], kept[split:]), None


def _failed_line(outcome):
    """The script line an error names ("error: line 12: ..."), else past any line."""
    for line in outcome.err.splitlines():
        if line.startswith("error: line "):
            return int(line.split()[2].rstrip(":"))
    return 10 ** 9


class Finding:
    def __init__(self, stage, kind, chain, outcome=None, detail="", active=None):
        self.stage, self.kind, self.chain = stage, kind, chain
        self.outcome, self.active = outcome, active
        # A run that failed says why on standard error (its last lines: an error, a trace).
        self.detail = detail or (outcome and "\n".join(outcome.err.splitlines()[-8:])) or ""

    @property
    def name(self):
        return f"{self.stage}: {self.kind}"


def check(chain, zvxl):
    """Runs the save/load comparisons; answers the first finding, or None."""
    before = [l for s in chain.before for l in s]
    after = [l for s in chain.after for l in s]

    # The worksheets listed before the save and at the end decide which are shown when.
    listing = zvxl.run(chain.opening() + before + framed("sheet") + after + framed("sheet"))
    if listing.status != 0:
        return Finding("the saving run", listing.failure(), chain, listing)
    listed = framed_outputs(listing.out)
    sheets, active = sheet_listing(listed[0])
    after_sheets, after_active = sheet_listing(listed[1])

    saving = zvxl.run(chain.opening() + before + show_all(sheets, active) +
                      ["save c1.zvw", "write-report c1.zvx"] + after +
                      show_all(after_sheets, after_active))
    if saving.status != 0:
        return Finding("the saving run", saving.failure(), chain, saving)
    printed = framed_outputs(saving.out)
    saved, expected_after = printed[:len(sheets)], printed[len(sheets):]

    def compare(stage, expected, got, outcome):
        for want, have in zip(expected, got):
            if want != have:
                return Finding(stage, difference_kind(want, have), chain, outcome,
                               detail=_diff(want, have), active=active)
        if len(got) < len(expected):
            return Finding(stage, "worksheet missing", chain, outcome)
        return None

    # The workbook loaded in a new zvxl: as saved, after an update, after the further steps.
    loaded = zvxl.run(["load c1.zvw"] + show_all(sheets, active) + ["update"] +
                      show_all(sheets, active) + after + show_all(after_sheets, after_active) +
                      ["save c3.zvw"])
    if loaded.status != 0:
        # past its first line (the load) the run failed in a step the saving run took
        kind = loaded.failure()
        if kind == "failed" and _failed_line(loaded) > 1:
            kind = "a further step refused"
        return Finding("load", kind, chain, loaded)
    got = framed_outputs(loaded.out)
    n = len(sheets)
    finding = (compare("load", saved, got[:n], loaded) or
               compare("load, then update", saved, got[n:2 * n], loaded) or
               compare("load, update and the further steps", expected_after, got[2 * n:], loaded))
    if finding:
        return finding

    # The second save (made by the loading run) loaded again.
    again = zvxl.run(["load c3.zvw"] + show_all(after_sheets, after_active))
    if again.status != 0:
        return Finding("second load", again.failure(), chain, again)
    finding = compare("second load", expected_after, framed_outputs(again.out), again)
    if finding:
        return finding

    # The report file read onto a worksheet of a new zvxl, written again, updated.
    index = sheets.index(active)
    # The worksheet takes the saved one's name, which the report's title repeats.
    rename = [f'rename "{active}"'] if active != "Sheet1" else []
    read = zvxl.run(rename + ["read-report c1.zvx here", "write-report c4.zvx", *framed("show"), "update",
                     *framed("show"), "read-report c4.zvx here", "write-report c5.zvx"])
    if read.status != 0:
        return Finding("read-report", read.failure(), chain, read, active=active)
    got = framed_outputs(read.out)
    finding = (compare("read-report", saved[index:index + 1], got[:1], read) or
               compare("read-report, then update", saved[index:index + 1], got[1:2], read))
    if finding:
        return finding
    # Read and written again, twice: each time the bytes it was read from.
    original = zvxl.read("c1.zvx")
    for name in ("c4.zvx", "c5.zvx"):
        if zvxl.read(name) != original:
            return Finding("report read and written again", "bytes differ", chain, read,
                           detail=_diff(original.decode("cp1252"), zvxl.read(name).decode("cp1252")),
                           active=active)
    return None


def _diff(want, have):
    return "\n".join(difflib.unified_diff(want.splitlines(), have.splitlines(), "expected", "got",
                                          lineterm="", n=1))


def same_finding(chain, zvxl, name):
    finding = check(chain, zvxl)
    return finding is not None and finding.name == name


def reduce(finding, zvxl):
    """Delta debugging over the steps: the fewest steps that still give the same finding."""
    chain = finding.chain
    tagged = [("before", s) for s in chain.before] + [("after", s) for s in chain.after]

    def rebuild(items):
        return Chain(chain.cube, [s for t, s in items if t == "before"],
                     [s for t, s in items if t == "after"])

    def fails(items):
        if finding.stage == "a step":
            lines = chain.opening() + [l for _, s in items for l in s]
            return zvxl.run(lines).crashed
        return same_finding(rebuild(items), zvxl, finding.name)

    n = 2
    while len(tagged) >= 2:
        size = max(1, len(tagged) // n)
        parts = [tagged[i:i + size] for i in range(0, len(tagged), size)]
        reduced = False
        for i in range(len(parts)):
            rest = [x for j, p in enumerate(parts) if j != i for x in p]
            if rest and fails(rest):
                tagged, n, reduced = rest, max(n - 1, 2), True
                break
        if not reduced:
            if n >= len(tagged):
                break
            n = min(n * 2, len(tagged))
    if len(tagged) == 1 and fails([]):
        tagged = []
    if finding.stage != "a step":
        again = check(rebuild(tagged), zvxl)
        if again is not None and again.name == finding.name:
            return again
    return Finding(finding.stage, finding.kind, rebuild(tagged), detail=finding.detail)


def _active_name(finding):
    return finding.active if finding.active and finding.active != "Sheet1" else None


def script(finding, seed):
    """A shell script that reproduces the finding in an empty folder, as the saving run and the
    run that loads or reads it."""
    chain = finding.chain
    before = [l for s in chain.before for l in s]
    after = [l for s in chain.after for l in s]
    body = "\n".join(chain.opening() + before)
    lines = [
        "#!/bin/sh",
        f"# soak seed {seed}: {finding.name}",
        '# Run in an empty folder with Z (zvxl) and S (the built samples folder) set.',
        ': "${Z:?set Z}" "${S:?set S}"',
        "mkdir -p home zh && chmod 700 zh",
        "export HOME=$PWD/home ZVXL_HOME=$PWD/zh",
        "cp \"$S/soak.mdc\" \"$S/sales.mdc\" . && rm -f c1.zvw c1.zvx c3.zvw",
        "cat > steps.zvs <<'EOS'",
        body,
    ]
    if finding.stage == "a step":
        lines += ["show", "EOS", '$Z steps.zvs; echo "exit status: $?"']
        return "\n".join(lines) + "\n"
    lines += ["show", "save c1.zvw", "write-report c1.zvx"] + after + ["show", "EOS"]
    lines += ["cat > load.zvs <<'EOS'", "load c1.zvw", "show", "update", "show"] + after + \
        ["show", "save c3.zvw", "EOS"]
    lines += ['echo "--- the saving run: the steps, show, save, write-report, the further steps, show"',
              '$Z steps.zvs; echo "exit status: $?"']
    if finding.stage.startswith(("read-report", "report read")):
        lines += ['echo "--- read-report, write-report, show, update, show"',
                  '$Z ' + (f"-c 'rename \"{_active_name(finding)}\"' " if _active_name(finding) else "") +
                  '-c "read-report c1.zvx here" -c "write-report c4.zvx" -c show -c update -c show;'
                  ' echo "exit status: $?"',
                  'diff c1.zvx c4.zvx && echo "the report read and written again is the same"']
    else:
        lines += ['echo "--- load, show, update, show, the further steps, show, save"',
                  '$Z load.zvs; echo "exit status: $?"']
        if finding.stage == "second load":
            lines += ['echo "--- the second save loaded"', '$Z -c "load c3.zvw" -c show']
    return "\n".join(lines) + "\n"


def run_chain(seed, zvxl_path, samples, keep=False):
    """Generates and checks one chain in a temporary folder; answers (seed, finding or None)."""
    folder = tempfile.mkdtemp(prefix=f"soak-{seed}-")
    try:
        zvxl = Zvxl(zvxl_path, samples, folder)
        chain, finding = generate(seed, zvxl)
        if finding is None:
            finding = check(chain, zvxl)
        return finding
    finally:
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
