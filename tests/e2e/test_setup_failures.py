"""Setup failures: one console line, exit status 1, no end wait, the output file untouched."""

import pytest

from conftest import INI_SFEN, TARGET_4

P = "{dir}/problem.txt"

# (problem file text or None for the default, config.txt settings, expected console text)
CASES = [
    ("no target key", "MAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None, "設定エラー 'TARGET_SFEN'"),
    ("no limit key", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nMARGIN = 0\n", None, "設定エラー 'LIMIT'"),
    ("empty target", "TARGET_SFEN =\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None,
     f"設定エラー {P} に TARGET_SFEN が設定されていません。"),
    ("depth 0", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 0\nLIMIT = 1\nMARGIN = 0\n", None,
     f"設定エラー {P} に MAX_DEPTH が設定されていません。"),
    ("depth -3", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = -3\nLIMIT = 1\nMARGIN = 0\n", None,
     f"設定エラー {P} の MAX_DEPTH は 1 以上である必要があります。"),
    ("depth empty", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH =\nLIMIT = 1\nMARGIN = 0\n", None,
     "設定エラー MAX_DEPTH の値が整数ではありません: ''"),
    ("depth 1.5", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 1.5\nLIMIT = 1\nMARGIN = 0\n", None,
     "設定エラー MAX_DEPTH の値が整数ではありません: '1.5'"),
    ("limit 0", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 0\nMARGIN = 0\n", None,
     f"設定エラー {P} に LIMIT が設定されていません。"),
    ("margin -1", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = -1\n", None,
     f"設定エラー {P} の MARGIN は 0 以上である必要があります。"),
    ("fixed item empty, reported before the empty target",
     "TARGET_SFEN =\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\nFIXED_PIECES = 77,,13\n", None,
     "設定エラー FIXED_PIECES の値が整数ではありません: ''"),
    ("fixed trailing comma", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\nFIXED_PIECES = 77,\n", None,
     "設定エラー FIXED_PIECES の値が整数ではありません: ''"),
    ("circled digit in a comment", "# 問題①\n" + f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None,
     f"設定エラー Shift_JIS として読めない文字があります（1行目）: {P}"),
    ("two black kings", f"START_SFEN = lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKKSNL b - 1\n"
     f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None,
     "開始局面エラー 双方ちょうど1枚の玉を含む必要があります。:\n先手=2, 後手=1\n"
     "sfen=lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKKSNL b - 1"),
    ("unreadable start", f"START_SFEN = lnsgkgsnl/9/9/9/9/9/9/9/4K4 x - 1\nTARGET_SFEN = {TARGET_4}\n"
     "MAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None, "開始局面エラー 手番は b か w である必要があります: x"),
    ("target without kings", "TARGET_SFEN = 9/9/9/9/9/9/9/9/9 b - 1\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None,
     "指定局面エラー 双方ちょうど1枚の玉を含む必要があります。:\n先手=0, 後手=0\nsfen=9/9/9/9/9/9/9/9/9 b - 1"),
    ("unreachable target", "TARGET_SFEN = 4k4/9/9/9/9/9/9/9/4K4 b 3R 1\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\n", None,
     "指定局面エラー 飛の枚数が多すぎます（盤上と持ち駒で3枚、上限2枚）"),
    ("fixed 07", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\nFIXED_PIECES = 07\n", None,
     "不動駒設定エラー 2桁の数字ではありません: 7"),
    ("fixed 70", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\nFIXED_PIECES = 70\n", None,
     "不動駒設定エラー 筋段が範囲外です: 70"),
    ("fixed 100", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\nFIXED_PIECES = 100\n", None,
     "不動駒設定エラー 2桁の数字ではありません: 100"),
    ("fixed on an empty square", f"TARGET_SFEN = {TARGET_4}\nMAX_DEPTH = 4\nLIMIT = 1\nMARGIN = 0\nFIXED_PIECES = 77, 55\n",
     None, "不動駒設定エラー 55に駒がありません。"),
    ("settings integer", None, {"OUTPUT_LEVEL": "x"}, "設定エラー OUTPUT_LEVEL の値が整数ではありません: 'x'"),
    ("no input file name", None, {"OUTPUT_FILE": "out.txt"}, "設定エラー 入力ファイルが指定されていません。"),
    ("no output file name", None, {"INPUT_FILE": "problem.txt", "OUTPUT_FILE": ""},
     "設定エラー 出力ファイルが指定されていません。"),
    ("problem file missing", None, {"INPUT_FILE": "nothing.txt", "OUTPUT_FILE": "out.txt"},
     "設定エラー ファイルを開けません: {dir}/nothing.txt（ファイルが存在しません）"),
    ("output folder missing", None, {"INPUT_FILE": "problem.txt", "OUTPUT_FILE": "no/such/out.txt"},
     "設定エラー 出力ファイルを開けません: {dir}/no/such/out.txt（フォルダが存在しません）"),
]


@pytest.mark.parametrize("problem,settings,expected", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_setup_failure(ws, problem, settings, expected):
    ws.config(**(settings if settings is not None else {"INPUT_FILE": "problem.txt", "OUTPUT_FILE": "out.txt"}))
    if problem is not None:
        ws.write("problem.txt", problem)
    else:
        ws.problem()
    ws.write("out.txt", "earlier run\n", encoding="utf-8")
    result = ws.run()
    assert result.returncode == 1
    assert result.stdout.decode() == expected.format(dir=ws.dir) + "\n"
    assert ws.output() == "earlier run\n"


@pytest.mark.parametrize("name,reason", [
    ("config.txt", "ファイルを読めません: {dir}/config.txt（ファイルではなくフォルダです）"),
    ("problem.txt", "ファイルを読めません: {dir}/problem.txt（ファイルではなくフォルダです）"),
    ("out.txt", "出力ファイルを開けません: {dir}/out.txt（ファイルではなくフォルダです）"),
])
def test_a_directory_in_place_of_a_file_is_a_setup_failure(ws, name, reason):
    # Reading a directory must fail with the system's reason, never pass as an empty file.
    (ws.dir / name).mkdir()
    if name != "config.txt":
        ws.config()
    if name != "problem.txt":
        ws.problem()
    result = ws.run("-i", "problem.txt", "-o", "out.txt")
    assert result.returncode == 1
    assert result.stdout.decode() == "設定エラー " + reason.format(dir=ws.dir) + "\n"


def huge(ws, name):
    """A sparse file of 64 MB and one byte: no disk is filled, and nothing should read it."""
    with open(ws.dir / name, "wb") as f:
        f.truncate((64 << 20) + 1)
    return name


@pytest.mark.parametrize("what,args,reason", [
    ("problem from /dev/zero", ["-i", "/dev/zero"], "設定エラー ファイルが大きすぎます（64 MB まで）: /dev/zero"),
    ("problem of 64 MB and a byte", ["-i", "big.txt"], "設定エラー ファイルが大きすぎます（64 MB まで）: {dir}/big.txt"),
    ("settings of 64 MB and a byte", [], "設定エラー ファイルが大きすぎます（64 MB まで）: {dir}/config.txt"),
    ("record from /dev/zero", ["--check", "/dev/zero"], "棋譜エラー 棋譜ファイルが大きすぎます（64 MB まで）: /dev/zero"),
    ("record of 64 MB and a byte", ["--check", "big.kif"],
     "棋譜エラー 棋譜ファイルが大きすぎます（64 MB まで）: {dir}/big.kif"),
])
def test_an_input_larger_than_64_mb_is_refused_before_it_is_read(ws, what, args, reason):
    # An endless device or a huge file would take all the memory before any check could speak.
    ws.problem()
    if what.startswith("settings"):
        huge(ws, "config.txt")
    else:
        ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    for name in ("big.txt", "big.kif"):
        if name in args:
            huge(ws, name)
    result = ws.run("--nowait", *args, timeout=30)
    assert result.returncode == 1
    assert result.stdout.decode() == reason.format(dir=ws.dir) + "\n"


@pytest.mark.parametrize("name", ["config.txt", "problem.txt"])
def test_a_file_saved_as_utf8_gets_a_hint(ws, name):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    path = ws.dir / name
    path.write_bytes("# 角交換の問題\n".encode() + path.read_bytes())
    result = ws.run()
    assert result.returncode == 1
    assert result.stdout.decode() == (f"設定エラー Shift_JIS として読めない文字があります（1行目）: {path}"
                                      "（UTF-8 で保存されているようです。Shift_JIS で保存してください）\n")


def test_setup_failure_leaves_a_new_output_file_empty(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="new.txt")
    ws.write("problem.txt", "MAX_DEPTH = 4\n")
    result = ws.run()
    assert result.returncode == 1
    assert ws.output("new.txt") == ""


def test_config_is_required_even_with_both_options(ws):
    ws.problem()
    result = ws.run("-i", "problem.txt", "-o", "out.txt")
    assert result.returncode == 1
    assert result.stdout.decode() == f"設定エラー ファイルを開けません: {ws.dir}/config.txt（ファイルが存在しません）\n"


def test_empty_config_without_options(ws):
    ws.write("config.txt", "")
    result = ws.run()
    assert (result.returncode, result.stdout.decode()) == (1, "設定エラー 入力ファイルが指定されていません。\n")
    assert "Enter" not in result.stdout.decode()
