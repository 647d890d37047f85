"""The header on the console and in the output file, option parsing and problem intake."""

import os
import re

import pytest

from conftest import INI_SFEN, TARGET_4

TARGET_DIAGRAM_FIRST = "後手の持駒：角　"
BOTH_DIAGRAMS_FIRST = "後手の持駒：なし" + " " * 15 + " " * 8 + "後手の持駒：角　"


def console_lines(result):
    return result.stdout.decode().splitlines()


def run_default(ws, *args, **settings):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", **settings)
    return ws.run("--nowait", *args)


def test_header_at_level_1(ws):
    ws.problem(limit="50", extra="FIXED_PIECES = 77, 13 ,77\n")
    result = run_default(ws)
    assert result.returncode == 0
    lines = console_lines(result)
    assert lines[0].startswith("【開始】Quenlor 1.0.1, ")
    assert lines[1:3] == [f"開始局面：{INI_SFEN}", f"指定局面：{TARGET_4}"]
    assert lines[3] == TARGET_DIAGRAM_FIRST
    assert lines[4:17][-1] == "先手の持駒：角　"
    assert lines[17:22] == ["指定手数：4", "解数上限：10", "不動駒：先手77歩、後手13歩", "-" * 20, "探索中…"]
    file_lines = ws.output().splitlines()
    assert file_lines[0] == lines[0]
    assert file_lines[1] == f"入力ファイル：{ws.dir}/problem.txt"
    assert file_lines[2:22] == lines[1:21]


def test_header_at_level_0_shows_only_the_frame_lines(ws):
    ws.problem(extra="FIXED_PIECES = 59\n")
    lines = console_lines(run_default(ws, OUTPUT_LEVEL="0"))
    assert [line.split("：")[0] for line in lines[1:5]] == ["開始局面", "指定局面", "指定手数", "不動駒"]
    assert lines[4] == "不動駒：先手59玉"
    # Then, at level 0, the end of the (silent) progress line and the result lines.
    assert lines[5:7] == ["", "検出解数：2"] and lines[7].startswith("【終了】") and lines[8:] == [""]
    assert ws.output().splitlines()[1:5] == lines[1:5]


def test_level_3_writes_the_system_information_to_the_file_only(ws):
    ws.problem()
    result = run_default(ws, OUTPUT_LEVEL="3")
    assert "実行環境情報" not in result.stdout.decode()
    file_lines = ws.output().splitlines()
    at = file_lines.index("実行環境情報")
    assert file_lines[at - 1] == "-" * 20
    block = file_lines[at:at + 6]
    assert block[0] == "実行環境情報"
    assert block[1].startswith("CPU論理コア数：") and block[1][len("CPU論理コア数："):].isdigit()
    assert block[2].startswith("CPU使用率(初期)：") and block[2].endswith("%")
    assert block[3].startswith("総メモリ：") and block[3].endswith(" MB")
    assert block[4].startswith("利用可能メモリ：") and block[4].endswith(" MB")
    assert block[5] == "-" * 20


@pytest.mark.parametrize("mode,start,first", [
    ("1", None, TARGET_DIAGRAM_FIRST),
    ("1", INI_SFEN, TARGET_DIAGRAM_FIRST),
    ("1", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 7", BOTH_DIAGRAMS_FIRST),
    ("2", None, BOTH_DIAGRAMS_FIRST),
    ("0", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 7", TARGET_DIAGRAM_FIRST),
    ("3", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 7", TARGET_DIAGRAM_FIRST),
])
def test_diagram_modes(ws, mode, start, first):
    ws.problem(extra=f"START_SFEN = {start}\n" if start else "")
    lines = console_lines(run_default(ws, ST_POS_OUTPUT_MODE=mode))
    assert lines[3] == first
    assert lines[16].startswith("先手の持駒：")


def test_shift_jis_intake_trims_and_takes_the_later_key(ws):
    ws.write("problem.txt",
             "# 全角空白のまわりも削る\n"
             f"\u3000TARGET_SFEN\u3000=\u3000{TARGET_4}\u3000\r\n"
             "MAX_DEPTH = 9\r\nMAX_DEPTH = 4\r\nLIMIT = 3\rMARGIN = 9\n"
             "COMMENT = a=b # not a comment\n")
    lines = console_lines(run_default(ws))
    assert lines[2] == f"指定局面：{TARGET_4}"
    assert "指定手数：4" in lines and "解数上限：3" in lines


def test_relative_input_is_found_beside_the_program(ws, tmp_path):
    ws.config(OUTPUT_FILE="out.txt")
    ws.problem()
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    result = ws.run("--nowait", "-i", "problem.txt", cwd=elsewhere)
    assert result.returncode == 0
    assert ws.output().splitlines()[1] == f"入力ファイル：{ws.dir}/problem.txt"


@pytest.mark.parametrize("args", [
    ["--in", "problem.txt", "--out", "out.txt", "--now"],
    ["-iproblem.txt", "-oout.txt", "--nowait"],
    ["--input=problem.txt", "--output=out.txt", "--nowait", "--wait"],
    ["-i", "", "-o", "", "--nowait"],  # empty values count as not given
    ["--input=", "--output=", "--nowait"],
    ["--in=", "--output", "", "--now"],
])
def test_option_forms(ws, args):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    result = ws.run(*args)
    assert result.returncode == 0, result.stdout.decode()
    assert "Enterキーで終了します。" not in result.stdout.decode()
    assert ws.output().startswith("【開始】")


@pytest.mark.parametrize("args,error", [
    (["--bogus"], "不明なオプションです: --bogus"),
    (["-x"], "不明なオプションです: -x"),
    (["-i"], "オプションに値がありません: --input"),
    (["stray", "more"], "オプションではない引数は指定できません: stray"),
    (["--nowait=1"], "このオプションは値をとりません: --nowait"),
    (["--nowait="], "オプションの書き方が正しくありません: --nowait"),
    (["--", "--input="], "オプションではない引数は指定できません: --input="),
])
def test_command_line_errors(ws, args, error):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    result = ws.run(*args)
    assert result.returncode == 2
    assert result.stdout == b""
    assert result.stderr.decode() == (
        "usage: quenlor [-h] [-i INPUT] [-o OUTPUT] [--wait] [--nowait]\n" f"quenlor: エラー: {error}\n")


@pytest.mark.parametrize("flag", ["-h", "--help", "--he"])
def test_help(ws, flag):
    result = ws.run(flag)
    assert result.returncode == 0
    text = result.stdout.decode()
    assert text.startswith("usage: quenlor [-h] [-i INPUT] [-o OUTPUT] [--wait] [--nowait]\n")
    for line in ["Quenlor - Shogi Proof Game Proofer", "入力ファイル名（省略時は config.txt の INPUT_FILE を使用）",
                 "出力ファイル名（省略時は config.txt の OUTPUT_FILE を使用）", "終了時に Enter キー入力を待つ",
                 "終了時に Enter キー入力を待たない"]:
        assert line in text


def test_help_lists_every_option_and_the_version_is_printed(ws):
    text = ws.run("--help").stdout.decode()
    for option in ["-i INPUT, --input INPUT", "-o OUTPUT, --output OUTPUT", "--wait", "--nowait", "--complete",
                   "--threads N", "--part K/N", "--merge [FILE ...]", "--check RECORD", "--check-line TEXT",
                   "--limit N", "--kif-out DIR", "--ki2-out DIR", "--json FILE", "--resume", "--fresh",
                   "--checkpoint SECONDS", "--shortest", "--version"]:
        assert re.search(r"(?m)^(  )?" + re.escape(option) + r"( |$)", text), option
    assert "棋譜ファイルを quenlor.exe にドラッグ＆ドロップすると --check RECORD と同じ" in text
    version = ws.run("--version")
    assert version.returncode == 0 and version.stderr == b""
    header = open(os.path.join(os.path.dirname(__file__), "..", "..", "src", "support", "version.h")).read()
    assert version.stdout.decode() == "Quenlor " + header.split('VERSION = "')[1].split('"')[0] + "\n"
