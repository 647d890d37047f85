#!/usr/bin/env python3
"""How the complete search and the check scale with threads: runs each chosen problem on 1, 2, 4,
8 and 16 threads (capped at the machine's logical processors) and prints, per run, the wall
time, the CPU time (user + system, all threads), the peak memory (largest resident set), the
speed-up and the CPU time over one thread's, the solutions found, the nodes, and the walkers'
shares of their time spent waiting for work, and the share of the nodes thrown away (walked
in units past the one that completes LIMIT), from the thread counters written at OUTPUT_LEVEL
3.

usage: bench/thread_scaling.py [INPUT ...] [--quenlor build/quenlor] [--threads 1,2,4,8,16]
                               [--tt-mb 256] [--limit N] [--timeout 600] [--repeat 1]

An INPUT is a record (.usi, .kif, .ki2, .csa: run as `--check RECORD`) or a problem file (run as
`--complete -i PROBLEM`). Default (all in bench/problems/long/): three searches that run to
their end, the check of c29_startpos_rook_raid_unpromoted.usi (unique) and two complete
searches that each ask for the end position of a random line in two plies fewer than the line
took and prove, in some 35 to 50 s on one thread, that it has no solution
(r24_startpos_s626_e0_in22 from the initial position, r22_m36s6_s634_e0_in20 from a middlegame
with pieces in hand); then the complete searches of r20_m32s9_s260_e1 and r24_m36s6_s254_e0,
which LIMIT stops.

Every run has a temporary folder of its own with a copy of the binary, its config.txt and the
input, `--fresh --checkpoint 0`, and runs alone (one search at a time). On a machine shared with
other work the wall times are noisy: compare the rows of one run of the script, and read the
CPU times and waiting shares, which the other work disturbs less.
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
DEFAULT_INPUTS = [
    os.path.join(LONG, "c29_startpos_rook_raid_unpromoted.usi"),
    os.path.join(LONG, "r24_startpos_s626_e0_in22.txt"),
    os.path.join(LONG, "r22_m36s6_s634_e0_in20.txt"),
    os.path.join(LONG, "r20_m32s9_s260_e1.txt"),
    os.path.join(LONG, "r24_m36s6_s254_e0.txt"),
]

NODES = re.compile(r"^総ノード数\s*：([\d,]+)", re.MULTILINE)
SOLUTIONS = re.compile(r"^検出解数：(\d+)", re.MULTILINE)
# The threads' sum line: walking, waiting for a unit, waiting for a split, each "seconds (share%)".
COUNTERS = re.compile(r"^合計 探索 [\d.]+秒 \(([\d.]+)%\) 単位待ち [\d.]+秒 \(([\d.]+)%\) 分割待ち [\d.]+秒 \(([\d.]+)%\)",
                      re.MULTILINE)
# The sum line's nodes thrown away. (Its nodes proved again are not shown as a share: a
# subtree proved again inside another counts at both.)
DROPPED = re.compile(r"^合計 .* 破棄局面 ([\d,]+)", re.MULTILINE)


def run_one(binary, source, threads, tt_mb, limit, timeout):
    """One run alone in a folder of its own: (status or None on timeout, wall s, CPU s, peak KiB, output text)."""
    with tempfile.TemporaryDirectory(prefix="thread_scaling_") as tmp:
        exe = os.path.join(tmp, "quenlor")
        shutil.copy(binary, exe)
        with open(os.path.join(tmp, "config.txt"), "w", encoding="ascii") as f:
            f.write(f"OUTPUT_LEVEL = 3\nTT_MEMORY_MB = {tt_mb}\nOUTPUT_FILE = out.txt\n")
        name = os.path.basename(source)
        shutil.copy(source, os.path.join(tmp, name))
        if name.lower().endswith(RECORD_EXTENSIONS):
            args = ["--check", name] + (["--limit", str(limit)] if limit else [])
        else:
            args = ["--complete", "-i", name]
        command = [exe, *args, "--threads", str(threads), "--nowait", "--fresh", "--checkpoint", "0"]
        began = time.perf_counter()
        proc = subprocess.Popen(command, cwd=tmp, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True,
                                env=dict(os.environ, LANG="C.UTF-8"))
        status = None
        try:
            deadline = began + timeout
            while True:
                pid, code, usage = os.wait4(proc.pid, os.WNOHANG)
                if pid:
                    status = os.waitstatus_to_exitcode(code)
                    break
                if time.perf_counter() > deadline:
                    os.killpg(proc.pid, signal.SIGKILL)
                    _, _, usage = os.wait4(proc.pid, 0)
                    break
                time.sleep(0.02)
        except BaseException:  # Ctrl+C or a kill of this script: the search must not run on
            os.killpg(proc.pid, signal.SIGKILL)
            raise
        wall = time.perf_counter() - began
        proc.returncode = status if status is not None else -9
        try:
            with open(os.path.join(tmp, "out.txt"), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            text = ""
    return status, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("inputs", nargs="*", help="records (checked) or problem files (complete search)")
    parser.add_argument("--quenlor", default=os.path.join(HERE, "..", "build", "quenlor"))
    parser.add_argument("--threads", default="1,2,4,8,16", metavar="N,N,...")
    parser.add_argument("--tt-mb", type=int, default=256, help="TT_MEMORY_MB of config.txt (default 256)")
    parser.add_argument("--limit", type=int, default=0, help="--limit of a check (default: the check's own)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take (default 600)")
    parser.add_argument("--repeat", type=int, default=1, help="runs per thread count; the fastest is shown")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))  # so that a run under way is killed too

    binary = os.path.abspath(args.quenlor)
    if not os.path.isfile(binary):
        sys.exit(f"binary not found: {binary}")
    processors = os.cpu_count() or 1
    counts = sorted({min(int(t), processors) for t in args.threads.split(",")})
    inputs = [os.path.abspath(p) for p in (args.inputs or DEFAULT_INPUTS)]
    print(f"binary: {binary}")
    print(f"logical processors: {processors}, load average at start: {os.getloadavg()[0]:.1f}, "
          f"TT_MEMORY_MB {args.tt_mb}")
    head = (f"{'input':40} {'T':>3} {'wall s':>8} {'CPU s':>8} {'peak MB':>8} {'speed-up':>8} {'CPU/1T':>7} "
            f"{'sols':>4} {'nodes':>14} {'walk %':>7} {'wait %':>7} {'split %':>7} {'drop %':>7}")
    print(head)
    print("-" * len(head))
    for path in inputs:
        base = None
        for n in counts:
            runs = [run_one(binary, path, n, args.tt_mb, args.limit, args.timeout) for _ in range(args.repeat)]
            status, wall, cpu, peak, text = min(runs, key=lambda r: r[1])
            if base is None:
                base = (wall, cpu)
            nodes = NODES.findall(text)
            solutions = SOLUTIONS.findall(text)
            counters = COUNTERS.search(text)
            walk, wait, split = (float(g) for g in counters.groups()) if counters else (0.0, 0.0, 0.0)
            shown = f">{args.timeout:.0f}" if status is None else f"{wall:.2f}"
            note = "" if status in (0, 3) else f"  (status {status})"
            found = solutions[-1] if solutions else "?"
            total = int(nodes[-1].replace(",", "")) if nodes else 0
            dropped = DROPPED.search(text)
            thrown = 100.0 * int(dropped.group(1).replace(",", "")) / total if dropped and total else 0.0
            print(f"{os.path.basename(path):40} {n:>3} {shown:>8} {cpu:>8.2f} {peak / 1024:>8.0f} "
                  f"{base[0] / wall:>8.2f} {cpu / base[1]:>7.2f} {found:>4} {nodes[-1] if nodes else '?':>14} "
                  f"{walk:>7.1f} {wait:>7.1f} {split:>7.1f} {thrown:>7.1f}{note}")
            sys.stdout.flush()
    print(f"load average at end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
