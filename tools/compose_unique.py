#!/usr/bin/env python3
"""Grows unique proof games the way a composer tries them: a line is lengthened one ply at a
time, and a longer line is kept only when the program's own check proves it the one solution
("作意手順が唯一の解です。" from `quenlor --check-line LINE --limit 2`).

usage: tools/compose_unique.py [--start SFEN|startpos] [--prefix "USI ..."] [--plies 30]
           [--seed 1] [--width 10] [--keep 10] [--batches 3] [--timeout 8] [--budget 3600]
           [--w-capture 8] [--w-chain 6] [--w-drop 0.3] [--w-king 1] [--min-log 20] [--log found.jsonl]
           [--quenlor build/quenlor] [--legal-moves build/legal_moves]

Each kept line of --min-log plies or more is appended to --log as a JSON line (start, plies,
line); a line whose check did not end within --timeout seconds goes to LOG.timeouts (the
candidates that are hard for the program: check them again without the limit).

The search works on the longest kept lines first: from each of up to --keep of them it tries
--width moves drawn at random (weighted: a capture by --w-capture, a move of the piece the same
side moved last by --w-chain, a promotion by 3, a drop by --w-drop, a king's move by --w-king),
at most --batches times per line, and falls back to shorter lines when the longest have nothing
left. Lines reaching the same position are kept once. A unique line is rarely a prefix of a
longer unique one by chance: what survives are chains in which each move depends on the one
before (a piece walking a forced route, captures that fix the order, a line that opens only
after the other side's move).

Every check runs in a temporary folder of its own on one thread (`--threads 1 --fresh
--checkpoint 0`, TT_MEMORY_MB 64), so nothing reaches the repository.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
UNIQUE = "作意手順が唯一の解です。"
COOKED = "余詰があります"
KING = 8  # the kind number legal_moves prints for a king


def legal_moves(tool, start, line):
    """The position after `line` (its SFEN) and its legal moves as (usi, kind, takes, from)."""
    out = subprocess.run([tool, start, *line], capture_output=True, text=True, check=True).stdout.splitlines()
    moves = []
    for text in out[1:]:
        usi, kind, takes, frm = text.split()
        moves.append((usi, int(kind), takes == "1", frm))
    return out[0][len("sfen "):], moves


class Checker:
    def __init__(self, binary, timeout):
        self.dir = tempfile.mkdtemp(prefix="compose_unique_")
        self.exe = os.path.join(self.dir, "quenlor")
        shutil.copy(binary, self.exe)
        with open(os.path.join(self.dir, "config.txt"), "w", encoding="ascii") as f:
            f.write("OUTPUT_LEVEL = 1\nTT_MEMORY_MB = 64\nOUTPUT_FILE = out.txt\n")
        self.timeout = timeout
        self.calls = 0

    def verdict(self, start, line):
        self.calls += 1
        position = "position startpos" if start == "startpos" else f"position sfen {start}"
        command = [self.exe, "--check-line", f"{position} moves {' '.join(line)}", "--limit", "2", "--threads", "1",
                   "--nowait", "--fresh", "--checkpoint", "0"]
        try:
            out = subprocess.run(command, cwd=self.dir, capture_output=True, text=True, timeout=self.timeout,
                                 stdin=subprocess.DEVNULL, env=dict(os.environ, LANG="C.UTF-8")).stdout
        except subprocess.TimeoutExpired:
            return "timeout"
        return "unique" if UNIQUE in out else "cooked" if COOKED in out else "error"


def weight(move, last_to, opts):
    usi, kind, takes, frm = move
    w = 1.0
    if takes:
        w *= opts.w_capture
    if frm == last_to:
        w *= opts.w_chain
    if usi.endswith("+"):
        w *= 3
    if frm == "drop":
        w *= opts.w_drop
    if kind == KING:
        w *= opts.w_king
    return w


def last_square_of_mover(line):
    """The square the side to move moved its last piece to (None before its first move)."""
    if len(line) < 2:
        return None
    m = line[-2]
    return m[-3:-1] if m.endswith("+") else m[-2:]


def draw(rng, weighted):
    total = sum(w for w, _ in weighted)
    r = rng.random() * total
    for i, (w, _) in enumerate(weighted):
        r -= w
        if r <= 0:
            return weighted.pop(i)[1]
    return weighted.pop()[1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--start", default="startpos")
    ap.add_argument("--prefix", default="")
    ap.add_argument("--plies", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--width", type=int, default=10)
    ap.add_argument("--keep", type=int, default=10)
    ap.add_argument("--batches", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=8)
    ap.add_argument("--budget", type=float, default=3600)
    ap.add_argument("--w-capture", type=float, default=8)
    ap.add_argument("--w-chain", type=float, default=6)
    ap.add_argument("--w-drop", type=float, default=0.3)
    ap.add_argument("--w-king", type=float, default=1)
    ap.add_argument("--min-log", type=int, default=20)
    ap.add_argument("--log", default="found.jsonl")
    ap.add_argument("--quenlor", default=os.path.join(HERE, "..", "build", "quenlor"))
    ap.add_argument("--legal-moves", default=os.path.join(HERE, "..", "build", "legal_moves"))
    opts = ap.parse_args()

    rng = random.Random(opts.seed)
    checker = Checker(opts.quenlor, opts.timeout)
    began = time.time()
    prefix = opts.prefix.split()
    # plies -> entries [line, weighted untried moves (None until first asked), batches done]
    pool = {len(prefix): [[prefix, None, 0]]}
    seen = set()
    best = len(prefix)
    with open(opts.log, "a", encoding="utf-8") as log:
        while time.time() - began < opts.budget:
            open_levels = [n for n, entries in pool.items() if any(e[2] < opts.batches for e in entries)]
            if not open_levels or max(open_levels) >= opts.plies:
                break
            n = max(open_levels)
            grown = 0
            for entry in [e for e in pool[n] if e[2] < opts.batches][:opts.keep]:
                line = entry[0]
                if entry[1] is None:
                    _, moves = legal_moves(opts.legal_moves, opts.start, line)
                    last_to = last_square_of_mover(line)
                    entry[1] = [(weight(m, last_to, opts), m) for m in moves]
                entry[2] += 1
                for _ in range(min(opts.width, len(entry[1]))):
                    longer = line + [draw(rng, entry[1])[0]]
                    verdict = checker.verdict(opts.start, longer)
                    record = json.dumps({"start": opts.start, "plies": len(longer), "line": " ".join(longer)})
                    if verdict == "timeout":
                        with open(opts.log + ".timeouts", "a", encoding="utf-8") as t:
                            t.write(record + "\n")
                    if verdict != "unique":
                        continue
                    key = legal_moves(opts.legal_moves, opts.start, longer)[0].rsplit(" ", 1)[0]
                    if key in seen:
                        continue
                    seen.add(key)
                    pool.setdefault(n + 1, []).append([longer, None, 0])
                    grown += 1
                    if len(longer) >= opts.min_log:
                        log.write(record + "\n")
                        log.flush()
                if not entry[1]:
                    entry[2] = opts.batches
                if sum(1 for e in pool.get(n + 1, []) if e[2] < opts.batches) >= opts.keep:
                    break
            if grown and n + 1 > best:
                best = n + 1
            example = " ".join(pool[n + 1][-1][0]) if pool.get(n + 1) else ""
            print(f"[{time.time() - began:.0f} s, {checker.calls} checks] {n} -> {n + 1} plies: {grown} kept; "
                  f"longest {best}; {example}", flush=True)
    shutil.rmtree(checker.dir, ignore_errors=True)


if __name__ == "__main__":
    main()
