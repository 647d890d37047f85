#!/usr/bin/env python3
"""Runs the proof-game benchmark suite on the built binary and prints, per problem: plies,
solutions, total nodes, wall time, the process's processor time (steadier than the wall time on a
busy machine), nodes per second and peak resident memory.

usage: bench/run_suite.py [--bin build/quenlor] [--tt-mb 256] [--only NAME] [--timeout SECONDS] [--complete]
                          [--repeat N]
"""

import argparse
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_one(binary, problem, tt_mb, timeout, complete=False):
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "quenlor")
        shutil.copy(binary, exe)
        with open(os.path.join(tmp, "config.txt"), "w") as f:
            f.write(f"OUTPUT_LEVEL = 3\nTT_MEMORY_MB = {tt_mb}\nOUTPUT_FILE = out.txt\n")
            if complete:
                f.write("COMPLETE_SEARCH = 1\n")
        # The search's own time: from "探索中…" on the console to the end of the process.
        proc = subprocess.Popen([exe, "--nowait", "-i", problem], cwd=tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seen, began, deadline = b"", None, time.perf_counter() + timeout
        while True:
            ready, _, _ = select.select([proc.stdout], [], [], 0.05)
            if ready:
                chunk = os.read(proc.stdout.fileno(), 65536)
                if not chunk:
                    break
                if began is None:
                    seen += chunk
                    if "探索中…".encode() in seen:
                        began = time.perf_counter()
            if time.perf_counter() > deadline and proc.poll() is None:
                proc.send_signal(2)
        # A fresh process per problem, so the child's ru_maxrss is that problem's peak.
        _, _, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0
        seconds = time.perf_counter() - (began or time.perf_counter())
        text = open(os.path.join(tmp, "out.txt"), encoding="utf-8").read()
    plies = int(re.search(r"指定手数：(\d+)", text).group(1))
    solutions = re.search(r"検出解数：(\d+)", text)
    nodes = re.search(r"総ノード数\s*：([\d,]+)", text)
    return {
        "plies": plies,
        "solutions": int(solutions.group(1)) if solutions else None,
        "nodes": int(nodes.group(1).replace(",", "")) if nodes else None,
        "seconds": seconds,
        "cpu": usage.ru_utime + usage.ru_stime,
        "rss_mb": usage.ru_maxrss / 1024,
        "interrupted": "【中断終了】" in text,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(HERE, "..", "build", "quenlor"))
    parser.add_argument("--tt-mb", type=int, default=256)
    parser.add_argument("--only", default="")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--complete", action="store_true", help="search in the complete mode")
    parser.add_argument("--repeat", type=int, default=1, help="runs per problem; the fastest is shown")
    args = parser.parse_args()
    folder = os.path.join(HERE, "problems")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".txt") and args.only in n)
    print(f"{'problem':28} {'plies':>5} {'sols':>4} {'nodes':>12} {'time s':>8} {'cpu s':>8} {'nodes/s':>11} "
          f"{'peak MB':>8}")
    rates = []
    for name in names:
        runs = [run_one(os.path.abspath(args.bin), os.path.join(folder, name), args.tt_mb, args.timeout, args.complete)
                for _ in range(max(1, args.repeat))]
        r = min(runs, key=lambda run: run["cpu"])
        if r["interrupted"] or r["nodes"] is None:
            print(f"{name[:-4]:28} {r['plies']:>5}  (stopped after {args.timeout:.0f} s)")
            continue
        rate = r["nodes"] / r["seconds"] if r["seconds"] > 0 else 0
        rates.append(rate)
        print(f"{name[:-4]:28} {r['plies']:>5} {r['solutions']:>4} {r['nodes']:>12,} {r['seconds']:>8.3f} "
              f"{r['cpu']:>8.3f} {rate:>11,.0f} {r['rss_mb']:>8.1f}")
        sys.stdout.flush()
    if rates:
        print(f"median nodes/s: {statistics.median(rates):,.0f}")


if __name__ == "__main__":
    main()
