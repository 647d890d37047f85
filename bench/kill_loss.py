#!/usr/bin/env python3
"""How much work a SIGKILL costs a complete search that writes checkpoints: for each thread
count the search runs once uninterrupted, then once per kill point it is killed (SIGKILL, no
chance to save) at that share of its uninterrupted time and resumed from its last checkpoint to
the end. Prints, per kill, the age of the last checkpoint at the kill (work done since, which no state
can keep) and the work lost: (time before the kill + time of the resumed run) - uninterrupted
time, beside the goal (the checkpoint interval + 5 % of the uninterrupted time),
and checks that every resumed run ends with the uninterrupted run's solutions.

usage: bench/kill_loss.py [--bin build/quenlor | --exe build-windows/quenlor.exe]
                          [--problem bench/problems/X.txt] [--threads 1,2]
                          [--interval 2] [--kills 0.3,0.6,0.9] [--tt-mb 256] [--old-format]
--exe runs the Windows program under Wine (a fresh prefix of its own); the kill is a SIGKILL to
its Wine process, which is the Windows process itself (as taskkill /F ends it, with no word).
--old-format resumes from the first moves finished only (the state older versions saved), for
comparison: the finer state is stripped from the file before the resume.

Times are wall times of whole processes: run it on a quiet machine.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PROBLEM = os.path.join(HERE, "problems", "p20_bishops_in_hand_sweeps_20.txt")


WINE = "/usr/lib/wine/wine64"


class Workspace:
    def __init__(self, root, binary, problem, tt_mb, wine_env=None):
        self.dir = root
        self.wine_env = wine_env
        self.exe = os.path.join(root, "quenlor.exe" if wine_env else "quenlor")
        shutil.copy(binary, self.exe)
        shutil.copy(problem, os.path.join(root, "p.txt"))
        with open(os.path.join(root, "config.txt"), "w") as f:
            f.write(f"OUTPUT_LEVEL = 1\nTT_MEMORY_MB = {tt_mb}\nINPUT_FILE = p.txt\nOUTPUT_FILE = out.txt\n")

    def start(self, *args):
        loader = [WINE] if self.wine_env else []
        return subprocess.Popen([*loader, self.exe, "--nowait", "--complete", *args], cwd=self.dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=self.wine_env)

    def run(self, *args):
        began = time.perf_counter()
        code = self.start(*args).wait()
        return code, time.perf_counter() - began

    def result(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return json.load(f)

    def clear(self):
        for name in os.listdir(self.dir):
            if name.endswith(".json") or name == "out.txt":
                os.remove(os.path.join(self.dir, name))


def strip_finer_state(path):
    with open(path) as f:
        document = json.load(f)
    document["progress"] = {"completed_first_moves": document["progress"]["completed_first_moves"]}
    with open(path, "w") as f:
        json.dump(document, f)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(HERE, "..", "build", "quenlor"))
    parser.add_argument("--exe", help="the Windows program, run under Wine")
    parser.add_argument("--problem", default=DEFAULT_PROBLEM)
    parser.add_argument("--threads", default="1,2")
    parser.add_argument("--interval", type=float, default=2)
    parser.add_argument("--kills", default="0.3,0.6,0.9")
    parser.add_argument("--tt-mb", type=int, default=256)
    parser.add_argument("--old-format", action="store_true")
    args = parser.parse_args()
    kills = [float(k) for k in args.kills.split(",")]
    interval = str(args.interval).rstrip("0").rstrip(".")
    print(f"problem {os.path.basename(args.problem)}, checkpoint every {interval} s"
          f"{', resumed from whole first moves only' if args.old_format else ''}")
    print(f"{'threads':>7} {'whole s':>8} {'kill at':>8} {'killed s':>9} {'age s':>6} {'resumed s':>10} "
          f"{'lost s':>7} {'lost %':>7} {'goal s':>7} {'same':>5}")
    failed = False
    wine_env = None
    if args.exe:
        wine_env = dict(os.environ, WINEPREFIX=tempfile.mkdtemp(prefix="quenlor-wine-"), WINEDEBUG="-all")
        subprocess.run([WINE, "cmd", "/c", "exit"], env=wine_env, capture_output=True)  # makes the prefix
    with tempfile.TemporaryDirectory() as tmp:
        ws = Workspace(tmp, args.exe or args.bin, args.problem, args.tt_mb, wine_env)
        for threads in [int(t) for t in args.threads.split(",")]:
            common = ["--threads", str(threads), "--checkpoint", interval]
            ws.clear()
            code, whole = ws.run(*common, "--json", "whole.json")
            if code != 0:
                sys.exit(f"the uninterrupted run ended with status {code}")
            solutions = ws.result("whole.json")["solutions"]
            goal = args.interval + 0.05 * whole
            for share in kills:
                ws.clear()
                proc = ws.start(*common)
                began = time.perf_counter()
                time.sleep(share * whole)
                if proc.poll() is not None:
                    # This run was quicker than the uninterrupted one and ended before its kill.
                    print(f"{threads:>7} {whole:>8.1f} {share:>7.0%}   ended before the kill")
                    continue
                proc.send_signal(signal.SIGKILL)
                killed_at = time.time()
                proc.wait()
                killed = time.perf_counter() - began
                resume_file = os.path.join(tmp, "p_resume.json")
                # The work since the last checkpoint is lost whatever the state holds.
                age = killed_at - os.path.getmtime(resume_file) if os.path.exists(resume_file) else killed
                if os.path.exists(resume_file) and args.old_format:
                    strip_finer_state(resume_file)
                code, resumed = ws.run(*common, "--resume", "--json", "resumed.json")
                same = code == 0 and ws.result("resumed.json")["solutions"] == solutions
                lost = killed + resumed - whole
                failed |= not same
                print(f"{threads:>7} {whole:>8.1f} {share:>7.0%} {killed:>9.1f} {age:>6.1f} {resumed:>10.1f} "
                      f"{lost:>7.1f} {lost / whole:>7.0%} {goal:>7.1f} {'yes' if same else 'NO':>5}")
    if wine_env:
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=wine_env, capture_output=True)
        shutil.rmtree(wine_env["WINEPREFIX"], ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
