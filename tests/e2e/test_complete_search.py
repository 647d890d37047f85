"""The complete search mode: how it is switched on, its header line and its verdict."""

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
