"""Outside text quoted in a message: whole characters, control characters escaped, a NUL shown
rather than cutting the text, and never a byte on the console that is not UTF-8."""

import json

import pytest

from conftest import INI_SFEN, TARGET_4

KINGS_ONLY = "4k4/9/9/9/9/9/9/9/4K4"


def console_text(result):
    """The console's bytes as text; fails on anything a terminal would take as a control."""
    out = result.stdout + result.stderr
    text = out.decode("utf-8")  # raises on a byte that is not UTF-8
    assert not [c for c in text if ord(c) < 0x20 and c != "\n" or 0x7F <= ord(c) <= 0x9F], text
    return text


@pytest.mark.parametrize("target,line", [
    (f"{KINGS_ONLY[:-1]}歩 b - 1", "指定局面エラー 盤面に読めない文字があります: '歩'"),
    (f"{KINGS_ONLY[:-1]}ｱ b - 1", "指定局面エラー 盤面に読めない文字があります: 'ｱ'"),
    (f"{KINGS_ONLY} b Ｐ 1", "指定局面エラー 持ち駒に読めない文字があります: 'Ｐ'"),
    (f"{KINGS_ONLY} b 2ｶ 1", "指定局面エラー 持ち駒に読めない文字があります: 'ｶ'"),
    (f"{KINGS_ONLY[:-1]}\x1b b - 1", "指定局面エラー 盤面に読めない文字があります: '<U+001B>'"),
    (f"{KINGS_ONLY} \x1b[2J - 1", "指定局面エラー 手番は b か w である必要があります: <U+001B>[2J"),
    (f"{KINGS_ONLY} b - 1 \x07x", f"指定局面エラー SFENの項目が多すぎます: {KINGS_ONLY} b - 1 <U+0007>x"),
])
def test_unreadable_characters_are_shown_whole_and_controls_escaped(ws, target, line):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(target=target)
    result = ws.run("--nowait")
    assert result.returncode == 1
    assert console_text(result) == line + "\n"


def test_a_nul_in_an_sfen_is_shown_with_all_that_follows(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(target="4\x004/9/9/9/9/9/9/9/4K4 b - 1")  # no white king: the king check quotes it
    result = ws.run("--nowait")
    assert result.returncode == 1
    assert console_text(result).splitlines()[-1] == "sfen=4<U+0000>4/9/9/9/9/9/9/9/4K4 b - 1"


def test_control_bytes_in_an_integer_value_are_escaped(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(max_depth="4\x1b]0;x\x07")
    result = ws.run("--nowait")
    assert console_text(result) == "設定エラー MAX_DEPTH の値が整数ではありません: '4<U+001B>]0;x<U+0007>'\n"


@pytest.mark.parametrize("key", ["INPUT_FILE", "OUTPUT_FILE"])
def test_a_file_name_holding_nul_is_a_setup_failure(ws, key):
    names = {"INPUT_FILE": "problem.txt", "OUTPUT_FILE": "out.txt"}
    names[key] = names[key].replace(".", ".\x00")
    ws.config(**names)
    ws.problem()
    before = sorted(p.name for p in ws.dir.iterdir())
    result = ws.run("--nowait")
    assert result.returncode == 1
    shown = names[key].replace("\x00", "<U+0000>")
    assert console_text(result) == f"設定エラー {key} のファイル名に NUL 文字があります: '{shown}'\n"
    assert sorted(p.name for p in ws.dir.iterdir()) == before  # not even a truncated "out."


def test_resume_solution_text_with_terminal_controls_is_escaped(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    document = {"problem": {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 4, "limit": 10,
                            "margin": 0, "fixed_pieces": []},
                "solutions": [["\u001b]0;x\u0007\u001b[2J"]]}
    (ws.dir / "problem_resume.json").write_text(json.dumps(document), encoding="utf-8")
    result = ws.run("--nowait", stdin=b"y\n")
    text = console_text(result)
    assert "USI形式の指し手として読めません: <U+001B>]0;x<U+0007><U+001B>[2J" in text
    assert "入力値エラー: " in text


def test_an_option_name_with_controls_is_escaped(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    result = ws.run("--\x1b[2J")
    assert result.returncode == 2
    assert console_text(result).splitlines()[-1] == "quenlor: エラー: 不明なオプションです: --<U+001B>[2J"


@pytest.mark.parametrize("number", ["1e400", "-1e400", "9" * 400])
def test_a_number_beyond_any_type_in_the_resume_file_is_an_input_error(ws, number):
    # Found by fuzzing: the JSON reader refuses such a number with an error of another kind
    # than a syntax error, which ended the run as a failure to write instead.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    (ws.dir / "problem_resume.json").write_text('{"progress": {"completed_first_moves": %s}}' % number)
    result = ws.run("--nowait", stdin=b"y\n")
    assert result.returncode == 0
    last = console_text(result).splitlines()[-1]
    assert last.startswith("入力値エラー: 再開用ファイルを JSON として読めません: problem_resume.json: ")
    assert "number overflow" in last
