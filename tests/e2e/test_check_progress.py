"""The check's and the complete search's progress line: over the one before and blanked to its
full width on a terminal; one line of its own at most every 10 s where standard output is not a
terminal (a batch job's log); the default search's line as it always was."""

import os
import re
import time
import unicodedata

import pexpect
import pytest

BENCH = os.path.join(os.path.dirname(__file__), "..", "..", "bench", "problems", "long")
PROGRESS = re.compile(r"\[(\d{4}-\d\d-\d\d \d\d:(\d\d):(\d\d))\] \d+% 探索済（検出解数：\d+）　探索時間：")


def bench_record(name):
    with open(os.path.join(BENCH, name), encoding="utf-8") as f:
        return f.read()


def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "FWA" else 1 for c in text)


@pytest.mark.slow
def test_progress_on_a_terminal_leaves_nothing_of_a_longer_line(ws):
    ws.config(OUTPUT_FILE="out.txt", THREADS="2")
    ws.write("c22.usi", bench_record("c22_startpos_tokin_sweeps.usi"), encoding="utf-8")
    child = pexpect.spawn(ws.binary, ["--nowait", "--check", "c22.usi"], cwd=str(ws.dir), timeout=300,
                          encoding="utf-8", env=dict(os.environ, LANG="C.UTF-8"))
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0, child.before
    segments = [s for s in child.before.split("\r") if "探索済" in s]
    assert len(segments) >= 2, child.before
    # Each line is written over the one before: it is at least as wide as every line before it.
    widths = [columns(s.split("\n")[0]) for s in segments]
    assert widths == sorted(widths), widths


def test_progress_without_a_terminal_is_not_written_over(ws):
    # A check of a second: no progress line at all in a log, no carriage return.
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("short.usi", "position startpos moves 7g7f 3c3d 2g2f 8c8d\n")
    result = ws.run("--nowait", "--check", "short.usi")
    assert result.returncode == 3
    assert b"\r" not in result.stdout and "探索済" not in result.stdout.decode()
    # The default search keeps its line as it was, whatever standard output is.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    default = ws.run("--nowait")
    assert default.returncode == 0
    assert re.search(r"\r\[[0-9: -]+\] \d+% 探索済（検出解数：\d+）", default.stdout.decode())


@pytest.mark.slow
def test_progress_in_a_log_comes_once_every_ten_seconds_at_most(ws):
    ws.config(OUTPUT_FILE="out.txt", THREADS="1")
    ws.write("c22b.usi", bench_record("c22_bishops_in_hand_tokin_sweeps.usi"), encoding="utf-8")
    began = time.monotonic()
    result = ws.run("--nowait", "--check", "c22b.usi", timeout=600)
    seconds = time.monotonic() - began
    console = result.stdout.decode()
    assert result.returncode == 0, console
    assert "\r" not in console
    lines = [line for line in console.split("\n") if "探索済" in line]
    assert all(PROGRESS.match(line) for line in lines), lines
    # The first 10 s after the search began, then 10 s or more apart.
    assert len(lines) <= seconds / 10
    if seconds > 25:
        assert len(lines) >= 1
    stamps = [time.mktime(time.strptime(PROGRESS.match(line).group(1), "%Y-%m-%d %H:%M:%S")) for line in lines]
    assert all(b - a >= 9 for a, b in zip(stamps, stamps[1:])), stamps
