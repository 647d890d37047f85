"""The composer's check on the line as printed: KI2 records, typed lines in a file or on the
command line; and the KI2 line each solution gets in the complete search's report."""

import json

import pytest

from conftest import INI_SFEN
from test_check import COOKED_SOLUTIONS, UNIQUE_TARGET, check

# p05_pawn_exchange_7, unique, as a KI2 file and as typed in two ways.
UNIQUE_KI2 = ("#KI2 version=2.0 encoding=Shift_JIS\n開始日時：2026/12/17 10:00:00\n手合割：平手\n先手：作者\n"
              "▲２六歩　　△８四歩　　▲２五歩　　△８五歩\n*飛車先の歩交換\n▲２四歩　　△同　歩　　▲同　飛\n"
              "まで7手で中断\n")
UNIQUE_TERSE = "26歩 84歩 25歩 85歩 24歩 同歩 同飛\n"
UNIQUE_NUMBERED = "1.▲2六歩 2.△8四歩 3.▲2五歩 4.△8五歩\n5.▲2四歩 6.△同　歩 7.▲同　飛\n"


@pytest.mark.parametrize("name,text,encoding", [
    ("p05.ki2", UNIQUE_KI2, "cp932"),
    ("p05.ki2u", UNIQUE_KI2, "utf-8"),
    ("p05.txt", UNIQUE_TERSE, "utf-8-sig"),
    ("p05.txt", UNIQUE_NUMBERED, "utf-8"),
    ("p05.txt", UNIQUE_NUMBERED, "cp932"),
], ids=["ki2", "ki2u", "typed-utf8-bom", "typed-utf8", "typed-shift-jis"])
def test_unique_line_as_printed(ws, name, text, encoding):
    result = check(ws, name, text, encoding=encoding)
    console = result.stdout.decode()
    assert result.returncode == 0, console
    assert f"指定局面：{UNIQUE_TARGET}\n" in console
    assert "作意手順：7手\n  1 ２六歩(27)\n" in console and "  7 同　飛(28)\n" in console
    assert "作意手順が唯一の解です。\n" in console
    assert "▲２六歩　△８四歩　▲２五歩　△８五歩　▲２四歩　△同　歩　▲同　飛\n" in ws.output()


def test_check_line_lists_each_cook_in_ki2(ws):
    ws.config(OUTPUT_FILE="out.txt")
    result = ws.run("--nowait", "--check-line", "▲7六歩 △3四歩 ▲2六歩 △8四歩", "--json", "r.json")
    console = result.stdout.decode()
    assert result.returncode == 3, console
    assert "余詰があります：作意手順のほかに3通りの解があります。\n" in console
    document = json.loads((ws.dir / "r.json").read_text(encoding="utf-8"))
    assert document["solutions"] == COOKED_SOLUTIONS
    assert document["solutions_ki2"] == ["▲７六歩　△３四歩　▲２六歩　△８四歩", "▲７六歩　△８四歩　▲２六歩　△３四歩",
                                         "▲２六歩　△３四歩　▲７六歩　△８四歩", "▲２六歩　△８四歩　▲７六歩　△３四歩"]
    # The run's files are named after the line, the same for the same line.
    assert document["problem"]["file"].startswith(str(ws.dir / "check_line_"))
    again = ws.run("--nowait", "--check-line", "▲7六歩 △3四歩 ▲2六歩 △8四歩", "--json", "r2.json")
    assert again.returncode == 3
    assert json.loads((ws.dir / "r2.json").read_text())["problem"]["file"] == document["problem"]["file"]


# A USI line, or an SFEN and the moves, typed whole on one line.
@pytest.mark.parametrize("line", [
    "position startpos moves 7g7f 3c3d 2g2f 8c8d",
    f"position sfen {INI_SFEN} moves 7g7f 3c3d 2g2f 8c8d",
    f"sfen {INI_SFEN} moves 7g7f 3c3d 2g2f 8c8d",
    f"sfen {INI_SFEN} ▲7六歩 △3四歩 ▲2六歩 △8四歩",
    "sfen " + INI_SFEN.rsplit(" ", 1)[0] + " 76歩 34歩 26歩 84歩",
], ids=["position-startpos", "position-sfen", "sfen-moves", "sfen-ki2", "sfen-without-number-ki2"])
def test_check_line_on_one_line_with_its_start(ws, line):
    ws.config(OUTPUT_FILE="out.txt")
    result = ws.run("--nowait", "--check-line", line, "--json", "r.json")
    assert result.returncode == 3, result.stdout.decode()
    assert json.loads((ws.dir / "r.json").read_text(encoding="utf-8"))["solutions"] == COOKED_SOLUTIONS


@pytest.mark.parametrize("line,reason", [
    ("position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*5e B*5e", "6手目 B*5e は指せません（５五には相手の角があります）"),
    (f"sfen {INI_SFEN} 7g7f", "1手目を読めません: 7g7f（SFEN の後ろには「▲７六歩」「76歩」のような指し手を書きます）"),
    ("▲7六歩 △3四歩 ▲2二角", "3手目「▲2二角」：成るか成らないかが書かれていません。「成」か「不成」を付けてください。"),
    ("▲７六歩　▲３四歩", "2手目「▲３四歩」：後手の手番に「▲」が付いています。"),
    ("76歩 34步", "2手目「34步」：読めない文字「步」があります。"),
    ("76歩 34歩 55飛", "3手目「55飛」：５五に動ける飛がありません。"),
])
def test_check_line_errors_leave_the_output_file_alone(ws, line, reason):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("out.txt", "earlier run\n", encoding="utf-8")
    result = ws.run("--check-line", line)
    assert result.returncode == 1
    assert result.stdout.decode() == f"棋譜エラー --check-line: {reason}\n"
    assert ws.output() == "earlier run\n"


def test_ambiguous_move_in_a_ki2_file_names_the_file(ws):
    # After the first move both bishops reach ５五: the words must say which.
    text = "sfen 4k4/9/9/9/9/9/9/1B5B1/8K b - 1\n▲３七角　△５二玉　▲５五角\n"
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("two.txt", text, encoding="utf-8")
    result = ws.run("--check", "two.txt")
    assert result.returncode == 1
    assert result.stdout.decode() == (f"棋譜エラー {ws.dir}/two.txt: 3手目「▲５五角」：５五に動ける角が2枚あります。"
                                      "右・左などを付けてください。\n")


@pytest.mark.parametrize("args,error", [
    (["--check", "r.usi", "--check-line", "76歩"], "--check と --check-line は同時に指定できません。"),
    (["--check-line="], "--check-line に手順を指定してください。"),
    (["--check-line", "76歩", "-i", "problem.txt"], "--check-line と --input は同時に指定できません。"),
    (["--check-line", "76歩", "--part", "1/2"], "--check-line と --part は同時に指定できません。"),
    (["--check-line", "76歩", "--merge"], "--check-line と --merge は同時に指定できません。"),
    (["--check-line", "76歩", "--limit", "1"], "--limit の値は 2 から 10 までです: '1'"),
])
def test_check_line_option_errors(ws, args, error):
    ws.config(OUTPUT_FILE="out.txt")
    result = ws.run(*args)
    assert result.returncode == 2
    assert result.stderr.decode().endswith(f"quenlor: エラー: {error}\n")


def test_ki2_line_is_in_the_complete_report_only(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    assert ws.run("--nowait").returncode == 0
    default_report = ws.output()
    assert "▲" not in default_report and "  4 同　銀(31)\n" in default_report
    (ws.dir / "out.txt").unlink()
    assert ws.run("--nowait", "--complete").returncode == 0
    complete_report = ws.output()
    assert "  4 同　銀(31)\n▲７六歩　△３四歩　▲２二角成　△同　銀\n" in complete_report
    assert "  4 同　銀(31)\n▲７六歩　△３四歩　▲２二角不成　△同　銀\n" in complete_report
