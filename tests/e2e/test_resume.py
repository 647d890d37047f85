"""The resume file: the save offer after an interrupt, the resume offer at the next run."""

import json
import os

import pexpect
import pytest

from conftest import INI_SFEN, TARGET_4

LONG_PROBLEM = dict(target=INI_SFEN, max_depth="31", limit="10", margin="0")
SAVED_4 = ["7g7f", "3c3d", "8h2b", "3a2b"]  # the sample's solution without promotion


def spawn(ws, *args):
    return pexpect.spawn(ws.binary, list(args), cwd=str(ws.dir), timeout=30, encoding="utf-8",
                         env=dict(os.environ, LANG="C.UTF-8"))


def interrupt_search(child):
    child.expect_exact("探索済")
    child.expect_exact("探索済")
    child.sendintr()


def resume_file(ws):
    return ws.dir / "problem_resume.json"


def write_resume(ws, problem=None, progress=None, solutions=None, raw=None):
    document = {"version": "1.0.1",
                "problem": problem if problem is not None else
                {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 4, "limit": 10, "margin": 0,
                 "fixed_pieces": []}}
    if progress is not None:
        document["progress"] = progress
    if solutions is not None:
        document["solutions"] = solutions
    data = raw if raw is not None else json.dumps(document, ensure_ascii=False, indent=2).encode()
    resume_file(ws).write_bytes(data)


def run_with_answer(ws, answer, **problem):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    if not (ws.dir / "problem.txt").exists() or problem:
        ws.problem(**problem)
    return ws.run("--nowait", stdin=answer.encode() if answer is not None else None)


def test_save_after_interrupt_writes_the_exact_layout(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(extra="FIXED_PIECES = 59, 11, 59\n", **LONG_PROBLEM)
    child = spawn(ws, "--nowait")
    interrupt_search(child)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("再開用ファイルを保存しました：problem_resume.json")
    child.expect_exact("【中断終了】")
    child.expect(pexpect.EOF)
    data = resume_file(ws).read_bytes()
    document = json.loads(data)
    assert data == json.dumps(document, ensure_ascii=False, indent=2).encode()
    assert list(document) == ["version", "problem", "progress", "solutions"]
    assert document["problem"] == {"start_sfen": INI_SFEN, "target_sfen": INI_SFEN, "max_depth": 31, "limit": 10,
                                   "margin": 0, "fixed_pieces": [11, 59]}
    assert list(document["problem"]) == ["start_sfen", "target_sfen", "max_depth", "limit", "margin", "fixed_pieces"]
    assert document["version"] == "1.0.1"
    assert isinstance(document["progress"]["completed_first_moves"], int)
    assert not list(ws.dir.glob("*.tmp"))
    assert ws.output().endswith("再開用ファイルを保存しました：problem_resume.json\n【中断終了】\n\n")


def test_save_on_a_full_disk_gives_the_reason_and_fails(ws):
    # The temporary file links to /dev/full, where every write fails as on a full disk.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(**LONG_PROBLEM)
    child = spawn(ws, "--nowait")
    temporary = ws.dir / f"problem_resume.json.{child.pid}.tmp"
    os.symlink("/dev/full", temporary)
    interrupt_search(child)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact(f"再開用ファイルを書けません: {temporary}（ディスクの空き容量が足りません）")
    child.expect_exact("再開用ファイルを保存できませんでした。")
    child.expect_exact("【中断終了】")
    child.expect(pexpect.EOF)
    child.wait()
    assert child.exitstatus == 1
    assert not resume_file(ws).exists()
    assert not os.path.lexists(temporary)
    assert ws.output().endswith("再開用ファイルを保存できませんでした。\n【中断終了】\n\n")


def test_resume_counts_first_moves_from_the_start_after_a_second_interrupt(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(**LONG_PROBLEM)
    write_resume(ws, problem={"start_sfen": INI_SFEN, "target_sfen": INI_SFEN, "max_depth": 31, "limit": 10,
                              "margin": 0, "fixed_pieces": []},
                 progress={"completed_first_moves": 3}, solutions=[])
    child = spawn(ws, "--nowait")
    child.expect_exact("再開用ファイル「problem_resume.json」があります。検討を再開しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("再開用ファイルを使って検討を再開します。")
    interrupt_search(child)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect(pexpect.EOF)
    assert json.loads(resume_file(ws).read_bytes())["progress"]["completed_first_moves"] >= 3


def test_resumed_run_reports_saved_solutions_first(ws):
    write_resume(ws, progress={"completed_first_moves": 0}, solutions=[SAVED_4])
    result = run_with_answer(ws, "y\n")
    lines = result.stdout.decode().splitlines()
    assert "再開用ファイル「problem_resume.json」があります。検討を再開しますか？（Y/N）" in lines
    assert "再開用ファイルを使って検討を再開します。" in lines and "検出解数：2" in lines
    text = ws.output()
    assert "再開用ファイル「" not in text  # prompts never reach the output file
    first = text.index("=== 解 #1 ===")
    assert text[first:].splitlines()[1:5] == ["  1 ７六歩(77)", "  2 ３四歩(33)", "  3 ２二角(88)", "  4 同　銀(31)"]
    assert text[first:].splitlines()[8] == "  3 ２二角成(88)"
    assert resume_file(ws).exists()


@pytest.mark.parametrize("answer", ["Y\n", "  y \n"])
def test_yes_answers(ws, answer):
    write_resume(ws, solutions=[SAVED_4])
    assert "再開用ファイルを使って検討を再開します。" in run_with_answer(ws, answer).stdout.decode()


@pytest.mark.parametrize("answer", ["yes\n", "n\n", "\n", ""])
def test_other_answers_and_end_of_input_start_afresh(ws, answer):
    write_resume(ws, solutions=[SAVED_4])
    result = run_with_answer(ws, answer)
    assert "最初から検討を行います。" in result.stdout.decode().splitlines()
    assert "最初から検討を行います。" in ws.output()


def test_no_resume_file_no_prompt(ws):
    lines = run_with_answer(ws, "").stdout.decode().splitlines()
    assert lines[lines.index("-" * 20) + 1] == "探索中…"


BASE = {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 4, "limit": 10, "margin": 0, "fixed_pieces": []}


@pytest.mark.parametrize("change,problem_extra,problem_kw,mismatches", [
    ({"start_sfen": INI_SFEN.replace(" 1", " 3")}, "", {}, ["start_sfen"]),
    ({"target_sfen": TARGET_4 + " "}, "", {}, ["target_sfen"]),
    ({"max_depth": 5}, "", {}, ["max_depth"]),
    ({"max_depth": "4"}, "", {}, ["max_depth"]),
    ({"limit": 5}, "", {"limit": "3"}, ["limit"]),
    ({"margin": 1}, "", {}, ["margin"]),
    ({"fixed_pieces": [77]}, "", {}, ["fixed_pieces"]),
    ({"max_depth": 3, "margin": 2, "fixed_pieces": [13]}, "", {}, ["max_depth", "margin", "fixed_pieces"]),
    ({"start_sfen": None}, "", {}, ["start_sfen"]),
])
def test_mismatch_lines(ws, change, problem_extra, problem_kw, mismatches):
    problem = {**BASE, **change}
    problem = {k: v for k, v in problem.items() if v is not None}
    write_resume(ws, problem=problem, solutions=[])
    result = run_with_answer(ws, "y\n", extra=problem_extra, **problem_kw)
    expected = (["再開用ファイルの内容が入力ファイルと一致しません。"] + [f"{m} 不一致" for m in mismatches])
    lines = result.stdout.decode().splitlines()
    at = lines.index(expected[0])
    assert lines[at:] == expected + ["入力値エラー: "]
    assert result.returncode == 0
    assert ws.output().endswith("\n".join(expected) + "\n\n")
    assert resume_file(ws).exists()


@pytest.mark.parametrize("change,problem_kw", [
    ({"limit": 10}, {"limit": "20"}),                             # both clamped to 10
    ({"fixed_pieces": [13, 77, 13]}, {"extra": "FIXED_PIECES = 77, 13\n"}),
    ({"fixed_pieces": None}, {}),                                 # absent counts as empty
    ({"max_depth": 4.0}, {}),                                     # a number is a number
    ({"margin": 5}, {"margin": "9"}),
])
def test_matches(ws, change, problem_kw):
    problem = {k: v for k, v in {**BASE, **change}.items() if v is not None}
    write_resume(ws, problem=problem, solutions=[])
    assert "再開用ファイルを使って検討を再開します。" in run_with_answer(ws, "y\n", **problem_kw).stdout.decode()


def test_limit_already_reached(ws):
    write_resume(ws, problem={**BASE, "limit": 1}, solutions=[SAVED_4])
    result = run_with_answer(ws, "y\n", limit="1")
    assert result.stdout.decode().splitlines()[-2:] == ["すでに解数上限に到達しています。", "入力値エラー: "]
    assert ws.output().endswith("すでに解数上限に到達しています。\n")


def test_resume_without_progress_or_solutions(ws):
    write_resume(ws, solutions=None, progress=None)
    result = run_with_answer(ws, "y\n")
    assert "再開用ファイルを使って検討を再開します。" in result.stdout.decode() and "検出解数：2" in result.stdout.decode()


COMPLETED_RANGE = "再開用ファイルの completed_first_moves が 0 から 30 までの整数ではありません: "
SOLUTIONS_BAD = "再開用ファイルの solutions が正しくありません: "
SAVED_PROMOTED_4 = ["7g7f", "3c3d", "8h2b+", "3a2b"]


@pytest.mark.parametrize("raw,solutions,progress,reason_start", [
    (b"{ not json", None, None, "再開用ファイルを JSON として読めません: problem_resume.json: "),
    (b"\xef\xbb\xbf{}", None, None, "再開用ファイルの先頭にBOMがあります: problem_resume.json"),
    (b'{"problem": {"start_sfen": "\xff"}}', None, None, "再開用ファイルが UTF-8 ではありません: problem_resume.json"),
    # The initial position has 30 first moves.
    (None, None, {"completed_first_moves": "x"}, COMPLETED_RANGE + '"x"'),
    (None, None, {"completed_first_moves": 31}, COMPLETED_RANGE + "31"),
    (None, None, {"completed_first_moves": -1}, COMPLETED_RANGE + "-1"),
    (None, None, {"completed_first_moves": 9223372036854775807}, COMPLETED_RANGE + "9223372036854775807"),
    (None, None, {"completed_first_moves": 18446744073709551615}, COMPLETED_RANGE + "18446744073709551615"),
    (None, None, {"completed_first_moves": 2.5}, COMPLETED_RANGE + "2.5"),
    (None, "x", None, "再開用ファイルの solutions が正しくありません: 配列ではありません"),
    (None, [["7g7f", 5]], None, "再開用ファイルの solutions が正しくありません: 指し手が文字列ではありません"),
    (None, [["7g7f", "7f7e"]], None, "再開用ファイルの solutions が正しくありません: 解 #1 の 合法手ではありません: 7f7e"),
    (None, [["7g7f"]], None, SOLUTIONS_BAD + "解 #1 の手数が 1 手です（MAX_DEPTH は 4 手）"),
    (None, [SAVED_4, []], None, SOLUTIONS_BAD + "解 #2 の手数が 0 手です（MAX_DEPTH は 4 手）"),
    (None, [SAVED_4 + ["2g2f"]], None, SOLUTIONS_BAD + "解 #1 の手数が 5 手です（MAX_DEPTH は 4 手）"),
    (None, [["7g7f", "3c3d", "2g2f", "8c8d"]], None, SOLUTIONS_BAD + "解 #1 は指定局面に到達しません"),
    (None, [SAVED_4, SAVED_PROMOTED_4, SAVED_4], None, SOLUTIONS_BAD + "解 #3 は解 #1 と同じです"),
])
def test_unreadable_resume_file(ws, raw, solutions, progress, reason_start):
    write_resume(ws, raw=raw, solutions=solutions, progress=progress)
    result = run_with_answer(ws, "y\n")
    last = result.stdout.decode().splitlines()[-1]
    assert last.startswith("入力値エラー: " + reason_start)
    assert result.returncode == 0
    assert "入力値エラー" not in ws.output() and resume_file(ws).exists()


@pytest.mark.parametrize("completed,solutions,target,found", [
    (30, [SAVED_4], TARGET_4, 1),                        # every first move done: the saved solution only
    (0, [SAVED_PROMOTED_4, SAVED_4], TARGET_4, 2),
    # The target written with the other side to move: the search sets it by the parity of the
    # depth, and so does the check of the saved solutions.
    (0, [SAVED_4], TARGET_4.replace(" b ", " w "), 2),
])
def test_saved_solutions_and_counts_that_pass_the_checks(ws, completed, solutions, target, found):
    write_resume(ws, problem={**BASE, "target_sfen": target}, progress={"completed_first_moves": completed},
                 solutions=solutions)
    lines = run_with_answer(ws, "y\n", target=target).stdout.decode().splitlines()
    assert "再開用ファイルを使って検討を再開します。" in lines and f"検出解数：{found}" in lines


def test_a_directory_in_place_of_the_resume_file(ws):
    resume_file(ws).mkdir()
    result = run_with_answer(ws, "y\n")
    assert result.stdout.decode().splitlines()[-1] == (
        "入力値エラー: 再開用ファイルを読めません: problem_resume.json（ファイルではなくフォルダです）")
    assert result.returncode == 0


def test_interrupt_at_the_resume_prompt_ends_the_frame(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    write_resume(ws, solutions=[])
    child = spawn(ws, "--nowait")
    child.expect_exact("検討を再開しますか？（Y/N）")
    child.sendintr()
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0
    assert "探索中" not in child.before and "最初から" not in ws.output()


def test_interrupt_or_end_of_input_at_the_save_prompt(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(**LONG_PROBLEM)
    child = spawn(ws, "--nowait")
    interrupt_search(child)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendintr()
    child.expect(pexpect.EOF)
    assert "【中断終了】" not in ws.output() and not resume_file(ws).exists()

    child = spawn(ws, "--nowait")
    interrupt_search(child)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendeof()
    child.expect_exact("【中断終了】")
    child.expect(pexpect.EOF)
    assert not resume_file(ws).exists()


@pytest.mark.parametrize("file_mode,complete,resumes", [
    (None, False, True), ("complete", True, True),
    (None, True, False), ("complete", False, False), ("default", True, False),
])
def test_search_mode_must_match(ws, file_mode, complete, resumes):
    """A default search's finished first moves may hide lost solutions: the complete search
    never skips them, and a default run never takes a complete run's state as its own."""
    problem = dict(BASE)
    if file_mode:
        problem["search_mode"] = file_mode
    write_resume(ws, problem=problem, solutions=[])
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", COMPLETE_SEARCH="1" if complete else "0")
    ws.problem()
    lines = ws.run("--nowait", stdin=b"y\n").stdout.decode().splitlines()
    if resumes:
        assert "再開用ファイルを使って検討を再開します。" in lines
    else:
        at = lines.index("再開用ファイルの内容が入力ファイルと一致しません。")
        assert lines[at:] == ["再開用ファイルの内容が入力ファイルと一致しません。", "search_mode 不一致", "入力値エラー: "]


def test_complete_search_saves_its_mode(ws):
    # One thread: on all of a large machine's the search could end before the interrupt.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", COMPLETE_SEARCH="1", THREADS="1")
    ws.problem(**LONG_PROBLEM)
    child = spawn(ws, "--nowait")
    interrupt_search(child)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("【中断終了】")
    child.expect(pexpect.EOF)
    document = json.loads(resume_file(ws).read_bytes())
    assert list(document["problem"])[-1] == "search_mode" and document["problem"]["search_mode"] == "complete"
