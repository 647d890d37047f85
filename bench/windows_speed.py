#!/usr/bin/env python3
"""Search speed of the Windows program under Wine against the Linux program, in one run.

usage: bench/windows_speed.py [--bin build/quenlor] [--exe build-windows/quenlor.exe]
                              [--problems NAME,...] [--repeat N] [--threads T]

Each problem is searched by both programs in turn, N rounds, with the complete search (the
default problems take a few seconds each). For each it prints the nodes, the search's shortest
wall time (from "探索中…" on the console to the process's end, so Wine's start is left out) and
nodes per second, then the Windows program's speed as a share of Linux's.
"""

import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PROBLEMS = "p14_rook_silver_13,p12_midgame_drops_10,p18_tokin_sweeps_18"
WINE = "/usr/lib/wine/wine64"


def timed_search(command, folder, env):
    proc = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env)
    seen, began = b"", None
    while True:
        ready, _, _ = select.select([proc.stdout], [], [], 0.05)
        if not ready:
            continue
        chunk = os.read(proc.stdout.fileno(), 65536)
        if not chunk:
            break
        if began is None:
            seen += chunk
            if "探索中…".encode() in seen:
                began = time.perf_counter()
    proc.wait()
    return time.perf_counter() - (began or time.perf_counter())


def run(binary, windows, problem, threads, env):
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "quenlor.exe" if windows else "quenlor")
        shutil.copy(binary, exe)
        shutil.copy(os.path.join(ROOT, "bench", "problems", problem + ".txt"), os.path.join(tmp, "problem.txt"))
        with open(os.path.join(tmp, "config.txt"), "w") as f:
            f.write("OUTPUT_LEVEL = 1\nTT_MEMORY_MB = 256\nOUTPUT_FILE = out.txt\n")
        args = ["--nowait", "--complete", "--threads", str(threads), "--checkpoint", "0", "-i", "problem.txt"]
        seconds = timed_search(([WINE] if windows else []) + [exe] + args, tmp, env)
        text = open(os.path.join(tmp, "out.txt"), encoding="utf-8").read()
    nodes = int(re.search(r"総ノード数\s*：([\d,]+)", text).group(1).replace(",", ""))
    return nodes, seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "quenlor"))
    parser.add_argument("--exe", default=os.path.join(ROOT, "build-windows", "quenlor.exe"))
    parser.add_argument("--problems", default=DEFAULT_PROBLEMS)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int, default=1)
    args = parser.parse_args()
    prefix = tempfile.mkdtemp(prefix="quenlor-wine-")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    subprocess.run([WINE, "cmd", "/c", "exit"], env=env, capture_output=True)  # makes the prefix
    print(f"{'problem':34} {'nodes':>12} {'Linux s':>8} {'Linux n/s':>11} {'Wine s':>8} {'Wine n/s':>11} {'Wine/Linux':>10}")
    try:
        for problem in args.problems.split(","):
            best = {False: None, True: None}
            nodes = {}
            for _ in range(args.repeat):
                for windows in (False, True):
                    n, s = run(args.exe if windows else args.bin, windows, problem, args.threads, env)
                    nodes[windows] = n
                    best[windows] = s if best[windows] is None else min(best[windows], s)
            if nodes[False] != nodes[True]:
                print(f"{problem}: the programs visited different node counts ({nodes[False]} and {nodes[True]})")
                return 1
            linux, wine = nodes[False] / best[False], nodes[True] / best[True]
            print(f"{problem:34} {nodes[False]:>12,} {best[False]:>8.2f} {linux:>11,.0f} {best[True]:>8.2f} "
                  f"{wine:>11,.0f} {wine / linux:>9.1%}")
    finally:
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=env, capture_output=True)
        shutil.rmtree(prefix, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
