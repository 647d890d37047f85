#!/usr/bin/env python3
"""Runs the proof-game benchmark suite on the built binary and prints, per problem: plies,
solutions, total nodes, the search's wall time, the process's processor time, nodes per second
of processor time (the figure that stays steady on a busy machine) and peak resident memory.

usage: bench/run_suite.py [--bin build/quenlor] [--tt-mb 256] [--level 3] [--only NAME] [--timeout SECONDS]
                          [--complete] [--set KEY=VALUE ...] [--threads 1,2 [--repeat N]]
--set adds a line to config.txt; --complete is --set COMPLETE_SEARCH=1.
--threads runs every problem once per thread count in turn (N rounds with --repeat, keeping each
one's shortest time) and prints nodes, time, processor time (the whole process's, setup
included) and speed-up against the first count.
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
# Smaller searches take less time than the program's start, so their rates say nothing.
MEDIAN_MIN_NODES = 100_000


def run_one(binary, problem, tt_mb, level, timeout, settings):
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "quenlor")
        shutil.copy(binary, exe)
        with open(os.path.join(tmp, "config.txt"), "w") as f:
            values = {"OUTPUT_LEVEL": str(level), "TT_MEMORY_MB": str(tt_mb), "OUTPUT_FILE": "out.txt", **settings}
            f.write("".join(f"{key} = {value}\n" for key, value in values.items()))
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
        "cpu_seconds": usage.ru_utime + usage.ru_stime,
        "rss_mb": usage.ru_maxrss / 1024,
        "interrupted": "【中断終了】" in text,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(HERE, "..", "build", "quenlor"))
    parser.add_argument("--tt-mb", type=int, default=256)
    parser.add_argument("--level", type=int, default=3, help="OUTPUT_LEVEL (3 counts the cost cache)")
    parser.add_argument("--only", default="")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--complete", action="store_true")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE")
    parser.add_argument("--threads", default="", metavar="N,N,...")
    parser.add_argument("--repeat", type=int, default=1)
    args = parser.parse_args()
    settings = dict(item.split("=", 1) for item in args.set)
    if args.complete:
        settings["COMPLETE_SEARCH"] = "1"
        # Its figures are one thread's unless --set THREADS=N (or --threads) says otherwise.
        settings.setdefault("THREADS", "1")
    folder = os.path.join(HERE, "problems")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".txt") and args.only in n)
    if args.threads:
        compare_threads(args, settings, folder, names, [int(n) for n in args.threads.split(",")])
        return
    print(f"{'problem':28} {'plies':>5} {'sols':>4} {'nodes':>12} {'time s':>8} {'cpu s':>8} {'nodes/cpu s':>11} "
          f"{'peak MB':>8}")
    rates = []
    for name in names:
        r = run_one(os.path.abspath(args.bin), os.path.join(folder, name), args.tt_mb, args.level, args.timeout,
                    settings)
        if r["interrupted"] or r["nodes"] is None:
            print(f"{name[:-4]:28} {r['plies']:>5}  (stopped after {args.timeout:.0f} s)")
            continue
        rate = r["nodes"] / r["cpu_seconds"] if r["cpu_seconds"] > 0 else 0
        if r["nodes"] >= MEDIAN_MIN_NODES:
            rates.append(rate)
        print(f"{name[:-4]:28} {r['plies']:>5} {r['solutions']:>4} {r['nodes']:>12,} {r['seconds']:>8.3f} "
              f"{r['cpu_seconds']:>8.3f} {rate:>11,.0f} {r['rss_mb']:>8.1f}")
        sys.stdout.flush()
    if rates:
        print(f"median nodes/cpu s of problems of {MEDIAN_MIN_NODES:,} nodes or more: {statistics.median(rates):,.0f}")


def compare_threads(args, settings, folder, names, counts):
    """Each problem on each thread count, the counts taking turns so that a change in the
    machine's load falls on all of them; the shortest of the rounds counts."""
    head = f"{'problem':28} {'plies':>5} {'sols':>4}"
    for n in counts:
        head += f" {f'nodes {n}T':>12} {f'time {n}T':>9} {f'cpu {n}T':>8}"
    for n in counts[1:]:
        head += f" {f'x{n}T':>6}"
    print(head)
    firsts, speedups = [], {n: [] for n in counts[1:]}
    for name in names:
        best = {}
        for _ in range(args.repeat):
            for n in counts:
                r = run_one(os.path.abspath(args.bin), os.path.join(folder, name), args.tt_mb, args.level,
                            args.timeout, {**settings, "THREADS": str(n)})
                if n not in best or r["seconds"] < best[n]["seconds"]:
                    best[n] = r
        if any(r["interrupted"] or r["nodes"] is None for r in best.values()):
            print(f"{name[:-4]:28}  (stopped after {args.timeout:.0f} s)")
            continue
        line = f"{name[:-4]:28} {best[counts[0]]['plies']:>5} {best[counts[0]]['solutions']:>4}"
        for n in counts:
            line += f" {best[n]['nodes']:>12,} {best[n]['seconds']:>9.3f} {best[n]['cpu_seconds']:>8.3f}"
        for n in counts[1:]:
            speedups[n].append(best[counts[0]]["seconds"] / best[n]["seconds"])
            line += f" {speedups[n][-1]:>6.2f}"
        firsts.append(best[counts[0]]["seconds"])
        print(line)
        sys.stdout.flush()
    if firsts:
        middle = sorted(range(len(firsts)), key=lambda i: firsts[i])[len(firsts) // 2]
        for n in counts[1:]:
            print(f"{n} threads: median speed-up {statistics.median(speedups[n]):.2f}, "
                  f"on the median problem by {counts[0]}-thread time {speedups[n][middle]:.2f}")


if __name__ == "__main__":
    main()
