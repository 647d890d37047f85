"""The benchmark problems' full reports, compared line by line with reports kept from an earlier
build: solutions and their order, every counter at output levels 1, 2 and 3, and the debug
trace. Only what differs from run to run is masked: dates, times, paths and the machine.

Regenerate the expected reports (only when a change of output is intended):
    /usr/bin/python3 tests/e2e/test_bench_reports.py --write build/quenlor
"""

import os
import re
import sys
import tempfile
from pathlib import Path

import pytest

from conftest import Workspace

HERE = Path(__file__).resolve().parent
PROBLEMS = HERE.parent.parent / "bench" / "problems"
EXPECTED = HERE / "bench_reports"

ALL_LEVELS = (1, 2, 3)
# (problem, output levels, variant). The slower problems run at levels 1 and 3 only (level 2
# prints the same counters as level 3 and takes the same search path as level 1), the slowest
# at level 1 only.
# Variants: "debug" adds the problem's example line as a debug block, so the trace is compared;
# "fixed" fixes both kings and a few of their neighbours; "complete" runs the complete search;
# "small" gives the tables 2 MB, so that both evict.
CASES = [
    ("p01_opening_4", ALL_LEVELS, ""),
    ("p02_bishop_drop_5", ALL_LEVELS, ""),
    ("p03_knight_rook_6", ALL_LEVELS, ""),
    ("p04_midgame_6", ALL_LEVELS, ""),
    ("p05_pawn_exchange_7", ALL_LEVELS, ""),
    ("p05_pawn_exchange_7", (1, 3), "fixed"),
    ("p06_two_bishop_drops_6", ALL_LEVELS, ""),
    ("p07_promotions_8", ALL_LEVELS, ""),
    ("p08_rook_swing_8", ALL_LEVELS, ""),
    ("p08_rook_swing_8", (1, 3), "complete"),
    ("p09_return_home_8", ALL_LEVELS, "debug"),
    ("p09_return_home_8", (1, 3), "small"),
    ("p10_rook_12", (1, 3), ""),
    ("p11_midgame_drops_8", ALL_LEVELS, ""),
    ("p12_midgame_drops_10", (1, 3), "debug"),
    ("p13_midgame_drops_10b", (1, 3), "debug"),
    ("p14_rook_silver_13", (1,), ""),
    ("p15_rook_kings_15", (1,), ""),
    ("p18_tokin_sweeps_18", (1,), "complete"),
]

# Lines that change from run to run, by their prefix.
MASKED = ("【開始】", "入力ファイル：", "CPU論理コア数：", "CPU使用率(初期)：", "総メモリ：", "利用可能メモリ：", "処理時間：",
          "【終了】")
# The threads' times in the complete search's thread counters (OUTPUT_LEVEL 3); their counts stay.
THREAD_TIMES = re.compile(r"\d+\.\d+秒 \(\d+\.\d+%\)")


def problem_text(name, variant):
    text = (PROBLEMS / f"{name}.txt").read_bytes().decode("cp932")
    if variant == "debug":
        moves = re.search(r"手順の一例：(.*)", text).group(1).split()
        text += "DEBUG_SOL_START\n" + "".join(m + "\n" for m in moves) + "DEBUG_SOL_END\n"
    elif variant == "fixed":
        text += "FIXED_PIECES = 59, 51, 69, 41, 61, 49\n"
    return text


def masked_report(ws, name, level, variant):
    # The kept reports are one thread's: the counters of several depend on their timing.
    ws.config(OUTPUT_FILE="out.txt", OUTPUT_LEVEL=level, TT_MEMORY_MB=2 if variant == "small" else 256, THREADS=1)
    ws.write("problem.txt", problem_text(name, variant))
    args = ["--nowait", "-i", "problem.txt"] + (["--complete"] if variant == "complete" else [])
    result = ws.run(*args, timeout=600)
    assert result.returncode == 0, result.stdout.decode()
    lines = [THREAD_TIMES.sub("*秒 (*%)", line) for line in ws.output().splitlines()]
    return "".join((next((p for p in MASKED if line.startswith(p)), line)) + "\n" for line in lines)


def expected_path(name, level, variant):
    return EXPECTED / f"{name}{'_' + variant if variant else ''}_level{level}.txt"


@pytest.mark.parametrize("name,level,variant",
                         [(name, level, variant) for name, levels, variant in CASES for level in levels])
def test_report_equals_the_kept_report(ws, name, level, variant):
    expected = expected_path(name, level, variant).read_text(encoding="utf-8")
    assert masked_report(ws, name, level, variant) == expected


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "--write":
        sys.exit(__doc__)
    EXPECTED.mkdir(exist_ok=True)
    for name, levels, variant in CASES:
        for level in levels:
            with tempfile.TemporaryDirectory() as tmp:
                ws = Workspace(Path(tmp), os.path.abspath(sys.argv[2]))
                expected_path(name, level, variant).write_text(masked_report(ws, name, level, variant), encoding="utf-8")
            print(name, variant, level, flush=True)
