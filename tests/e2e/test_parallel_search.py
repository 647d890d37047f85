"""The search on several threads: the option and the setting, the header and report lines, the
solutions against one thread's, and an interrupt and a resume end to end."""

import json
import os
from pathlib import Path

import pexpect
import pytest

BENCH = Path(__file__).resolve().parents[2] / "bench" / "problems"
ONLY_COMPLETE = "並列探索は完全探索モードでのみ行います"


def run(ws, *args, problem=None, **settings):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", **settings)
    if problem:
        ws.write("problem.txt", (BENCH / problem).read_bytes())
    else:
        ws.problem()
    result = ws.run("--nowait", *args)
    return result, result.stdout.decode().splitlines(), ws.last_run()


def solution_lines(file_lines):
    """The solution sections of the output file, from the first to the end line."""
    start = next(i for i, line in enumerate(file_lines) if line.startswith("=== 解 #1 ==="))
    end = next(i for i, line in enumerate(file_lines) if line.startswith("【終了】"))
    return file_lines[start:end]


def spawn(ws, *args):
    return pexpect.spawn(ws.binary, list(args), cwd=str(ws.dir), timeout=120, encoding="utf-8",
                         env=dict(os.environ, LANG="C.UTF-8"))


@pytest.mark.parametrize("args,settings,threads", [
    (["--complete", "--threads", "2"], {}, 2),
    (["--complete"], {"THREADS": "2"}, 2),
    (["--complete", "--threads", "3"], {"THREADS": "2"}, 3),
    (["--complete"], {"THREADS": "0"}, os.cpu_count()),
    # Without the setting or the option the complete search takes the whole machine ...
    (["--complete"], {}, os.cpu_count()),
    (["--complete"], {"THREADS": "1"}, 1),
    (["--complete", "--threads", "1"], {}, 1),
    # ... but a part of a split search, run beside the others, one thread.
    (["--complete", "--part", "1/2"], {}, 1),
])
def test_thread_count_in_the_header_and_the_report(ws, args, settings, threads):
    result, console, file_lines = run(ws, *args, OUTPUT_LEVEL="2", **settings)
    assert result.returncode == 0
    for lines in (console, file_lines):
        at = lines.index("完全探索モードでは MARGIN を使いません")
        if threads > 1:
            assert lines[at + 1] == f"スレッド数：{threads}"
        else:
            assert not lines[at + 1].startswith("スレッド数：")
    block = file_lines.index("---- 枝刈り統計 ----")
    assert file_lines[block - 1] == f"スレッド数：{threads}"
    assert "検出解数：2" in console


def test_one_thread_shows_its_count_in_the_report_only(ws):
    _, console, file_lines = run(ws, "--complete", OUTPUT_LEVEL="2", THREADS="1")
    assert not any(line.startswith("スレッド数：") for line in console)
    assert file_lines[file_lines.index("---- 枝刈り統計 ----") - 1] == "スレッド数：1"


def test_default_search_runs_alone_and_says_so_once(ws):
    _, console_one, file_one = run(ws, OUTPUT_LEVEL="3")
    _, console_two, file_two = run(ws, OUTPUT_LEVEL="3", THREADS="2")
    assert ONLY_COMPLETE not in console_one, "without THREADS the default search has its one thread"
    at = console_two.index("解数上限：10")
    assert console_two[at + 1] == ONLY_COMPLETE
    assert console_two.count(ONLY_COMPLETE) == 1 and file_two.count(ONLY_COMPLETE) == 1
    assert not any(line.startswith("スレッド数：") for line in file_two)

    def timeless(lines):
        """Without the added line and the lines that hold a time or a machine reading."""
        timed = ("【", "[", "処理時間", "CPU使用率", "利用可能メモリ")
        return [line for line in lines if line != ONLY_COMPLETE and not line.startswith(timed)]
    assert timeless(console_two) == timeless(console_one)
    # Every counter of the default search stays as it was.
    assert timeless(file_two)[timeless(file_two).index("---- 枝刈り統計 ----"):] == \
        timeless(file_one)[timeless(file_one).index("---- 枝刈り統計 ----"):]


@pytest.mark.parametrize("value,reason", [("-1", "THREADS の値は 0 から 1024 までです: '-1'"),
                                          ("1025", "THREADS の値は 0 から 1024 までです: '1025'"),
                                          ("two", "THREADS の値が整数ではありません: 'two'"),
                                          ("", "THREADS の値が整数ではありません: ''")])
def test_unreadable_setting_is_a_setup_failure(ws, value, reason):
    result, console, _ = run(ws, "--complete", THREADS=value)
    assert result.returncode == 1
    assert console == [f"設定エラー {reason}"]
    assert ws.output() is None


@pytest.mark.parametrize("value,error", [("-2", "--threads の値は 0 から 1024 までです: '-2'"),
                                         ("4096", "--threads の値は 0 から 1024 までです: '4096'"),
                                         ("x", "--threads の値が整数ではありません: 'x'")])
def test_unreadable_option_value_is_a_command_line_error(ws, value, error):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    result = ws.run("--complete", "--threads", value)
    assert result.returncode == 2
    assert result.stderr.decode().splitlines()[-1] == f"quenlor: エラー: {error}"


@pytest.mark.slow
def test_threads_report_the_one_thread_solutions(ws):
    _, _, one = run(ws, "--complete", "--threads", "1", problem="p11_midgame_drops_8.txt")
    _, console, four = run(ws, "--complete", "--threads", "4", problem="p11_midgame_drops_8.txt")
    assert "検出解数：10" in console
    assert solution_lines(four) == solution_lines(one)


@pytest.mark.slow
def test_interrupted_threads_resume_to_the_uninterrupted_solutions(ws):
    # A search to its end (nine solutions, LIMIT 10) whose first first moves are quickly searched.
    problem = "p15_tokin_raids_rook_drops_16.txt"
    _, _, uninterrupted = run(ws, "--complete", "--threads", "1", problem=problem)

    child = spawn(ws, "--nowait", "--complete", "--threads", "2")
    while True:
        child.expect(r"\] (\d+)% 探索済")
        if int(child.match.group(1)) >= 15:
            break
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("【中断終了】")
    child.expect(pexpect.EOF)
    saved = json.loads((ws.dir / "problem_resume.json").read_bytes())
    assert saved["progress"]["completed_first_moves"] > 0

    child = spawn(ws, "--nowait", "--complete", "--threads", "2")
    child.expect_exact("再開用ファイル「problem_resume.json」があります。検討を再開しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("再開用ファイルを使って検討を再開します。")
    child.expect_exact("【終了】")
    child.expect(pexpect.EOF)
    assert solution_lines(ws.last_run()) == solution_lines(uninterrupted)


def test_saved_solution_of_an_unfinished_first_move_does_not_count_toward_limit(ws):
    # Threads save every solution found; one whose first move was not finished is found again
    # in its place, so a file holding LIMIT of them still resumes, to the one-thread answer.
    from conftest import INI_SFEN, TARGET_4
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(limit="1")
    ws.run("--nowait", "--complete")
    fresh = ws.last_run()
    saved = ["7g7f", "3c3d", "8h2b", "3a2b"]
    problem = {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 4, "limit": 1, "margin": 0,
               "fixed_pieces": [], "search_mode": "complete"}
    document = {"version": "1.0.1", "problem": problem, "progress": {"completed_first_moves": 0},
                "solutions": [saved]}
    (ws.dir / "problem_resume.json").write_text(json.dumps(document))
    result = ws.run("--nowait", "--complete", stdin=b"y\n")
    console = result.stdout.decode().splitlines()
    assert "再開用ファイルを使って検討を再開します。" in console
    assert "検出解数：1" in console
    assert solution_lines(ws.last_run()) == solution_lines(fresh)
    # The default search saves only solutions that come before its stopping point.
    (ws.dir / "problem_resume.json").write_text(json.dumps(
        {**document, "problem": {k: v for k, v in problem.items() if k != "search_mode"}}))
    assert "すでに解数上限に到達しています。" in ws.run("--nowait", stdin=b"y\n").stdout.decode()


@pytest.mark.parametrize("level,threads", [(3, "1"), (3, "4"), (2, "4")])
def test_thread_counters_at_the_most_detailed_level_add_up_to_the_search(ws, level, threads):
    import re
    _, console, file_lines = run(ws, "--complete", "--threads", threads, OUTPUT_LEVEL=str(level),
                                 problem="p11_midgame_drops_8.txt")
    assert not any("スレッド別" in line for line in console), "the counters go to the output file only"
    if level < 3:
        assert "---- スレッド別 ----" not in file_lines
        return
    at = file_lines.index("---- スレッド別 ----")
    walkers = file_lines[at + 1:at + 1 + int(threads)]
    assert [line.split()[0] for line in walkers] == [f"#{n + 1}" for n in range(int(threads))]
    assert file_lines[at + 1 + int(threads)].startswith("合計 探索 ")

    def figure(line, name):
        return int(re.search(rf" {name} ([\d,]+)", line).group(1).replace(",", ""))

    total = next(line for line in file_lines if line.startswith("総ノード数"))
    nodes = int(total.split("：")[1].replace(",", ""))
    assert sum(figure(line, "局面") for line in walkers) == nodes
    assert figure(file_lines[at + 1 + int(threads)], "局面") == nodes
    # Every unit listed is walked by someone; one thread never splits nor proves a failure twice.
    assert sum(figure(line, "単位") for line in walkers) > 0
    if threads == "1":
        assert figure(walkers[0], "分割要求") == 0 and figure(walkers[0], "再証明") == 0
        assert figure(walkers[0], "破棄局面") == 0, "one thread never walks past LIMIT's solutions"


@pytest.mark.parametrize("settings,threads", [({}, os.cpu_count()), ({"THREADS": "1"}, 1)])
def test_check_takes_every_processor_unless_told(ws, settings, threads):
    ws.config(OUTPUT_FILE="out.txt", **settings)
    result = ws.run("--nowait", "--check-line", "76歩 34歩 22角成 同銀")
    console = result.stdout.decode().splitlines()
    shown = [line for line in console if line.startswith("スレッド数：")]
    assert shown == ([f"スレッド数：{threads}"] if threads > 1 else [])
