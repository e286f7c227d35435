#!/usr/bin/env python3
"""Random save/load chains against zvxl (`make soak`, docs/soak.md).

Chain i is generated from seed SEED + i alone, so a chain is the same whatever the number of
jobs, and `--seed N --chains 1` runs chain N again. At the end each kind of finding is reduced
(first chain that showed it) to a script that reproduces it, printed and saved in --findings.
Exit status: 0 when every chain compared equal, 1 when one did not, 2 on wrong use.
"""

import argparse
import multiprocessing
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chain as chains  # noqa: E402


def _one(args):
    seed, zvxl, samples = args
    return seed, chains.run_chain(seed, zvxl, samples)


def _reduce(args):
    seed, finding, zvxl, samples = args
    folder = tempfile.mkdtemp(prefix=f"soak-reduce-{seed}-")
    try:
        return chains.reduce(finding, chains.Zvxl(zvxl, samples, folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zvxl", required=True)
    parser.add_argument("--samples", required=True, help="folder of the built sample cubes")
    parser.add_argument("--chains", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--findings", help="folder for the reduced scripts")
    parser.add_argument("--no-reduce", action="store_true", help="report the chains unreduced")
    args = parser.parse_args()
    if args.chains < 1 or args.jobs < 1:
        parser.error("--chains and --jobs must be at least 1")
    zvxl, samples = os.path.abspath(args.zvxl), os.path.abspath(args.samples)

    first = {}   # finding name -> (seed, finding) of the lowest seed that showed it
    counts = {}  # finding name -> chains that showed it
    done, start = 0, time.monotonic()
    work = [(args.seed + i, zvxl, samples) for i in range(args.chains)]
    with multiprocessing.Pool(args.jobs) as pool:
        for seed, finding in pool.imap_unordered(_one, work):
            done += 1
            if finding:
                counts[finding.name] = counts.get(finding.name, 0) + 1
                if finding.name not in first or seed < first[finding.name][0]:
                    first[finding.name] = (seed, finding)
            rate = done / max(time.monotonic() - start, 1e-9)
            print(f"\rsoak: {done}/{args.chains} chains, {sum(counts.values())} mismatches, "
                  f"{rate:.2f} chains/s", end="", file=sys.stderr, flush=True)
        print(file=sys.stderr)
        if not first:
            print(f"soak: {args.chains} chains from seed {args.seed}: every one compared equal")
            return 0
        found = sorted(first.items(), key=lambda item: item[1][0])
        if args.no_reduce:
            reduced = [finding for _, (_, finding) in found]
        else:
            print(f"soak: reducing {len(found)} kinds of mismatch", file=sys.stderr)
            reduced = pool.map(_reduce, [(seed, finding, zvxl, samples)
                                         for _, (seed, finding) in found], chunksize=1)

    if args.findings:
        os.makedirs(args.findings, exist_ok=True)
    for number, ((name, (seed, _)), finding) in enumerate(zip(found, reduced)):
        text = chains.script(finding, seed)
        print(f"\n=== {name}: {counts[name]} chains, first at seed {seed} "
              f"(chain {seed - args.seed + 1} of the run)")
        if finding.detail:
            print(finding.detail)
        print(text, end="")
        if args.findings:
            path = os.path.join(args.findings, f"{number + 1:02d}-seed{seed}.sh")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            os.chmod(path, 0o755)
    return 1


if __name__ == "__main__":
    sys.exit(main())
