"""The complete search mode: how it is switched on, its header line and its verdict."""

import re
import resource
import subprocess

import pytest

VERDICT_ALL = "完全探索：解はこれですべてです。"
VERDICT_LIMIT = "解数上限で打ち切り：ほかにも解がある可能性があります。"

# Only the complete search finds this one: the target stands on the board two plies early.
EARLY_START = "kl6l/pp7/9/9/9/9/9/7PP/L6LK b - 1"
EARLY_TARGET = "kl7/pp7/9/9/L7l/9/9/7PP/7LK b - 9"


def run(ws, *args, limit="10", **settings):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", **settings)
    ws.problem(limit=limit)
    result = ws.run("--nowait", *args)
    return result, result.stdout.decode().splitlines(), (ws.output() or "").splitlines()


@pytest.mark.parametrize("args,settings", [(["--complete"], {}), ([], {"COMPLETE_SEARCH": "1"}),
                                           (["--complete"], {"COMPLETE_SEARCH": "0"})])
def test_switched_on_by_option_or_setting(ws, args, settings):
    result, console, file_lines = run(ws, *args, **settings)
    assert result.returncode == 0
    for lines in (console, file_lines):
        at = lines.index("解数上限：10")
        assert lines[at + 1] == "探索モード：完全"
        count = next(i for i, line in enumerate(lines) if line.startswith("検出解数："))
        assert lines[count:count + 2] == ["検出解数：2", VERDICT_ALL]


def test_default_search_has_no_mode_line_and_no_verdict(ws):
    _, console, file_lines = run(ws, COMPLETE_SEARCH="0")
    for lines in (console, file_lines):
        assert "探索モード：完全" not in lines
        assert VERDICT_ALL not in lines and VERDICT_LIMIT not in lines


def test_limit_reached_says_there_may_be_more(ws):
    _, console, file_lines = run(ws, "--complete", limit="1")
    for lines in (console, file_lines):
        count = next(i for i, line in enumerate(lines) if line.startswith("検出解数："))
        assert lines[count:count + 2] == ["検出解数：1", VERDICT_LIMIT]


def test_verdict_is_written_at_level_0(ws):
    _, console, file_lines = run(ws, "--complete", OUTPUT_LEVEL="0")
    assert "探索モード：完全" not in console
    for lines in (console, file_lines):
        count = lines.index("検出解数：2")
        assert lines[count + 1] == VERDICT_ALL


def test_finds_the_solution_the_default_search_cuts(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.write("problem.txt", f"START_SFEN = {EARLY_START}\nTARGET_SFEN = {EARLY_TARGET}\nMAX_DEPTH = 8\nLIMIT = 10\n"
             "MARGIN = 5\n")
    assert "検出解数：0" in ws.run("--nowait").stdout.decode().splitlines()
    console = ws.run("--nowait", "--complete").stdout.decode().splitlines()
    count = console.index("検出解数：1")
    assert console[count + 1] == VERDICT_ALL


@pytest.mark.parametrize("value,reason", [("yes", "COMPLETE_SEARCH の値が整数ではありません: 'yes'"),
                                          ("2", "COMPLETE_SEARCH の値は 0 か 1 です: '2'")])
def test_unreadable_setting_is_a_setup_failure(ws, value, reason):
    result, console, _ = run(ws, COMPLETE_SEARCH=value)
    assert result.returncode == 1
    assert console == [f"設定エラー {reason}"]
    assert ws.output() is None


def test_a_table_larger_than_the_address_space_allows_is_halved_and_said(ws):
    # A cluster's `ulimit -v` below TT_MEMORY_MB: the search must take the largest table the
    # system grants and say so once, not run on none (some fifteen times slower).
    if b"__asan_init" in open(ws.binary, "rb").read():
        pytest.skip("AddressSanitizer's shadow memory does not fit under an address-space limit")
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", TT_MEMORY_MB="1000000", OUTPUT_LEVEL="2")
    ws.problem()
    limit = 3 << 30

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    result = subprocess.run([ws.binary, "--nowait", "--complete"], cwd=ws.dir, capture_output=True, timeout=60,
                            stdin=subprocess.DEVNULL, preexec_fn=limited)
    assert result.returncode == 0
    said = re.compile(r"置換表のメモリ（TT_MEMORY_MB = 1000000）を確保できないため、(\d+) MB で探索します。")
    for lines in (result.stdout.decode().splitlines(), ws.output().splitlines()):
        taken = [int(m.group(1)) for m in map(said.fullmatch, lines) if m]
        assert len(taken) == 1 and 256 <= taken[0] < 3072
    capacity = next(line for line in ws.output().splitlines() if line.startswith("登録数上限"))
    assert capacity.split("：")[1] != "0"
