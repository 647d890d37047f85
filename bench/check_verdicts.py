#!/usr/bin/env python3
"""Times the composer's check on the long problems: for every record in bench/problems/long/ (or
the records given), runs `quenlor --check RECORD --limit 2 --threads T --nowait` once per thread
count and prints, per record: plies, then the verdict and the wall time to it for each count.

usage: bench/check_verdicts.py [RECORD ...] [--quenlor build/quenlor] [--threads 1,2] [--timeout 120]
                               [--limit 2] [--tt-mb 256] [--only TEXT] [--complete] [--nodes]

--complete times the complete search of the problem files instead (`quenlor --complete -i PROBLEM
--threads T --nowait`), and prints the number of solutions it found, or LIMIT when it stopped at
the problem's LIMIT.

--nodes runs at OUTPUT_LEVEL 3 and prints after each time the moves counted (総ノード数 of the
output file's statistics: every move the search judged, made or pruned before it was made).

Every run has a temporary folder of its own holding a copy of the binary, its config.txt and the
record or problem, so no output, resume or checkpoint file reaches the repository; `--fresh` and
`--checkpoint 0` keep any old resume file out of the run and write none. A run still going at its
timeout is killed and shown as "timeout". The runs take turns one at a time (one search at a time
on a shared machine).
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LONG = os.path.join(HERE, "problems", "long")
RECORD_EXTENSIONS = (".usi", ".kif", ".kifu", ".ki2", ".ki2u", ".csa")

UNIQUE = "作意手順が唯一の解です。"
COOKED = re.compile(r"余詰があります：作意手順のほかに(少なくとも)?(\d+)通りの解があります。")
PLIES = re.compile(r"指定手数：(\d+)")
# The final count opens its line; the progress lines carry counts too, in brackets.
SOLUTIONS = re.compile(r"^検出解数：(\d+)", re.MULTILINE)
AT_LIMIT = "解数上限で打ち切り"
ALL_FOUND = "完全探索：解はこれですべてです。"
NODES = re.compile(r"^総ノード数\s*：([\d,]+)", re.MULTILINE)


def is_problem_file(path):
    with open(path, "rb") as f:
        return b"TARGET_SFEN" in f.read()


def default_inputs(complete):
    names = sorted(os.listdir(LONG))
    if complete:
        return [os.path.join(LONG, n) for n in names if n.endswith(".txt") and is_problem_file(os.path.join(LONG, n))]
    return [os.path.join(LONG, n) for n in names if n.lower().endswith(RECORD_EXTENSIONS)]


def run_one(binary, source, args, threads, tt_mb, timeout, level=1):
    """Runs the program once in a folder of its own: (exit status or None on timeout, console text, seconds,
    moves counted or None)."""
    with tempfile.TemporaryDirectory(prefix="check_verdicts_") as tmp:
        exe = os.path.join(tmp, "quenlor")
        shutil.copy(binary, exe)
        with open(os.path.join(tmp, "config.txt"), "w", encoding="ascii") as f:
            f.write(f"OUTPUT_LEVEL = {level}\nTT_MEMORY_MB = {tt_mb}\nOUTPUT_FILE = out.txt\n")
        name = os.path.basename(source)
        shutil.copy(source, os.path.join(tmp, name))
        command = [exe, *[name if a is None else a for a in args], "--threads", str(threads), "--nowait", "--fresh",
                   "--checkpoint", "0"]
        began = time.perf_counter()
        proc = subprocess.Popen(command, cwd=tmp, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True,
                                env=dict(os.environ, LANG="C.UTF-8"))
        try:
            out, _ = proc.communicate(timeout=timeout)
            status = proc.returncode
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out, _ = proc.communicate()
            status = None
        except BaseException:  # Ctrl+C or a kill of this script: the search must not run on
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise
        seconds = time.perf_counter() - began
        nodes = None
        report = os.path.join(tmp, "out.txt")
        if os.path.exists(report):
            with open(report, encoding="utf-8", errors="replace") as f:
                found = NODES.search(f.read())
            nodes = int(found.group(1).replace(",", "")) if found else None
    return status, out.decode("utf-8", "replace"), seconds, nodes


def check_verdict(status, console):
    if status is None:
        return "timeout"
    cooked = COOKED.search(console)
    if status == 0 and UNIQUE in console:
        return "unique"
    if status == 3 and cooked:
        return f"cooked {cooked.group(2)}{'+' if cooked.group(1) else ''}"
    return f"error {status}"


def complete_verdict(status, console):
    if status is None:
        return "timeout"
    found = SOLUTIONS.findall(console)
    if status != 0 or not found:
        return f"error {status}"
    if AT_LIMIT in console:
        return f"LIMIT {found[-1]}"
    return f"{found[-1]} sols" if ALL_FOUND in console else f"? {found[-1]}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("inputs", nargs="*", help="records (or problem files with --complete); default: bench/problems/long/")
    parser.add_argument("--quenlor", default=os.path.join(HERE, "..", "build", "quenlor"))
    parser.add_argument("--threads", default="1,2", metavar="N,N,...")
    parser.add_argument("--timeout", type=float, default=120, help="seconds a run may take (default 120)")
    parser.add_argument("--limit", default="2", help="--limit of the check (default 2)")
    parser.add_argument("--tt-mb", type=int, default=256, help="TT_MEMORY_MB of config.txt (default 256)")
    parser.add_argument("--only", default="", help="only the inputs whose name holds TEXT")
    parser.add_argument("--complete", action="store_true", help="time the complete search of the problem files")
    parser.add_argument("--nodes", action="store_true", help="also print the moves counted (OUTPUT_LEVEL 3)")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))  # so that a run under way is killed too

    binary = os.path.abspath(args.quenlor)
    if not os.path.isfile(binary):
        sys.exit(f"binary not found: {binary}")
    counts = [int(n) for n in args.threads.split(",")]
    level = 3 if args.nodes else 1
    inputs = [os.path.abspath(p) for p in (args.inputs or default_inputs(args.complete))]
    inputs = [p for p in inputs if args.only in os.path.basename(p)]
    if not inputs:
        sys.exit("nothing to run")

    print(f"binary: {binary}")
    print(f"mode: {'complete search' if args.complete else f'--check --limit {args.limit}'}, "
          f"timeout {args.timeout:.0f} s, TT_MEMORY_MB {args.tt_mb}")
    width = max(len("problem"), *(len(os.path.splitext(os.path.basename(p))[0]) for p in inputs))
    head = f"{'problem':{width}} {'plies':>5}"
    for n in counts:
        head += f" {f'verdict {n}T':>12} {f's {n}T':>8}"
        if args.nodes:
            head += f" {f'nodes {n}T':>14}"
    print(head)
    print("-" * len(head))
    for path in inputs:
        stem = os.path.splitext(os.path.basename(path))[0]
        row, plies = "", "?"
        for n in counts:
            if args.complete:
                status, console, seconds, nodes = run_one(binary, path, ["--complete", "-i", None], n, args.tt_mb,
                                                          args.timeout, level)
                verdict = complete_verdict(status, console)
            else:
                status, console, seconds, nodes = run_one(binary, path, ["--check", None, "--limit", args.limit], n,
                                                          args.tt_mb, args.timeout, level)
                verdict = check_verdict(status, console)
            found = PLIES.search(console)
            if found:
                plies = found.group(1)
            shown = f">{args.timeout:.0f}" if verdict == "timeout" else f"{seconds:.2f}"
            row += f" {verdict:>12} {shown:>8}"
            if args.nodes:
                row += f" {'-' if nodes is None else f'{nodes:,}':>14}"
        print(f"{stem:{width}} {plies:>5}{row}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
