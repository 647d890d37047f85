"""The composer's check: a record in, the verdict on its moves out, the exit status saying it."""

import json
import os

import pexpect
import pytest

from conftest import INI_SFEN

# The benchmark problem p05_pawn_exchange_7 played out, as a composer's program saves it.
UNIQUE_KIF = (
    "# ---- 棋譜ファイル ----\n"
    "開始日時：2026/12/16 10:00:00\n"
    "手合割：平手\n"
    "先手：作者\n"
    "手数----指手---------消費時間--\n"
    "   1 ２六歩(27)   ( 0:01/00:00:01)\n"
    "   2 ８四歩(83)   ( 0:01/00:00:01)\n"
    "*飛車先の歩交換を目指す\n"
    "   3 ２五歩(26)   ( 0:01/00:00:02)\n"
    "   4 ８五歩(84)   ( 0:01/00:00:02)\n"
    "   5 ２四歩(25)   ( 0:01/00:00:03)\n"
    "   6 同　歩(23)   ( 0:01/00:00:03)\n"
    "   7 同　飛(28)   ( 0:01/00:00:04)\n"
    "   8 中断         ( 0:01/00:00:04)\n"
    "まで7手で中断\n")
UNIQUE_TARGET = "lnsgkgsnl/1r5b1/p1ppppp1p/7R1/1p7/9/PPPPPPP1P/1B7/LNSGKGSNL w Pp 8"

# Two pawn pushes a side: either side's two moves in either order, four solutions in all.
COOKED_CSA = "V2.2\nN+作者\nPI\n+\n+7776FU,T1\n-3334FU,T1\n+2726FU,T1\n-8384FU,T1\n%CHUDAN\n"
# In the order a check lists them: the intended line first, then each cook before those that part
# from the intended line at an earlier ply.
COOKED_SOLUTIONS = [["7g7f", "3c3d", "2g2f", "8c8d"], ["7g7f", "8c8d", "2g2f", "3c3d"],
                    ["2g2f", "3c3d", "7g7f", "8c8d"], ["2g2f", "8c8d", "7g7f", "3c3d"]]


def check(ws, record_name, record_text, *args, encoding="cp932"):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write(record_name, record_text, encoding=encoding)
    return ws.run("--nowait", "--check", record_name, *args)


def solution_sections(output):
    """The output file's solutions, each as its KIF lines, its KI2 line and the line under it (if any)."""
    sections = output.split("=== 解 #")[1:]
    return [section.split("\n", 1)[1].split("【終了】")[0].rstrip("\n").split("\n") for section in sections]


# Windows editors save "Unicode" as UTF-16 with a byte order mark.
@pytest.mark.parametrize("name,encoding", [("p05.kif", "cp932"), ("p05.kifu", "utf-8"), ("p05.kif", "utf-16"),
                                           ("p05.kif", "utf-16-be")])
def test_unique_record(ws, name, encoding):
    result = check(ws, name, ("\ufeff" if encoding == "utf-16-be" else "") + UNIQUE_KIF, encoding=encoding)
    console = result.stdout.decode()
    assert result.returncode == 0, console
    assert f"指定局面：{UNIQUE_TARGET}\n" in console and "指定手数：7\n" in console
    intended = ("作意手順：7手\n  1 ２六歩(27)\n  2 ８四歩(83)\n  3 ２五歩(26)\n  4 ８五歩(84)\n  5 ２四歩(25)\n"
                "  6 同　歩(23)\n  7 同　飛(28)\n")
    assert intended in console
    assert "検出解数：1\n完全探索：解はこれですべてです。\n作意手順が唯一の解です。\n" in console
    output = ws.output()
    assert intended in output
    assert "完全探索：解はこれですべてです。\n作意手順が唯一の解です。\n" in output
    assert "手目で作意手順と分かれます" not in output


def test_cooked_record_lists_each_cook_with_its_departure(ws):
    result = check(ws, "cooked.csa", COOKED_CSA)
    console = result.stdout.decode()
    assert result.returncode == 3, console
    assert "検出解数：4\n完全探索：解はこれですべてです。\n余詰があります：作意手順のほかに3通りの解があります。\n" in console
    assert "解は作意手順から分かれる手の遅いものから順に示します（作意手順の手から先に探索します）。\n" in console
    sections = solution_sections(ws.output())
    assert [s[-1] for s in sections] == ["▲７六歩　△３四歩　▲２六歩　△８四歩", "（2手目で作意手順と分かれます）",
                                         "（1手目で作意手順と分かれます）", "（1手目で作意手順と分かれます）"]
    assert sections[0] == ["  1 ７六歩(77)", "  2 ３四歩(33)", "  3 ２六歩(27)", "  4 ８四歩(83)",
                           "▲７六歩　△３四歩　▲２六歩　△８四歩"]


# The console shows the first three cooks as their KI2 lines with where each parts from the
# intended line, how many more there are, and the output file that lists them all.
@pytest.mark.parametrize("moves,shown", [
    ("7g7f 3c3d 2g2f 8c8d", ["▲７六歩　△８四歩　▲２六歩　△３四歩（2手目で作意手順と分かれます）",
                             "▲２六歩　△３四歩　▲７六歩　△８四歩（1手目で作意手順と分かれます）",
                             "▲２六歩　△８四歩　▲７六歩　△３四歩（1手目で作意手順と分かれます）"]),
    ("7g7f 3c3d 2g2f 8c8d 6g6f", ["▲７六歩　△３四歩　▲６六歩　△８四歩　▲２六歩（3手目で作意手順と分かれます）",
                                  "▲７六歩　△８四歩　▲２六歩　△３四歩　▲６六歩（2手目で作意手順と分かれます）",
                                  "▲７六歩　△８四歩　▲６六歩　△３四歩　▲２六歩（2手目で作意手順と分かれます）", "ほか6通り"]),
], ids=["three cooks", "nine cooks"])
def test_the_console_shows_the_cooks_and_where_they_all_are(ws, moves, shown):
    result = check(ws, "cooked.usi", f"position startpos moves {moves}\n", "--json", "r.json")
    console = result.stdout.decode()
    assert result.returncode == 3, console
    lines = console.split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith("余詰があります："))
    assert lines[at + 1:at + 2 + len(shown)] == shown + [f"解の一覧は出力ファイルにあります：{ws.dir}/out.txt"]
    # The lines shown are the first cooks the output file lists.
    document = json.loads((ws.dir / "r.json").read_text())
    assert [line.split("（")[0] for line in shown if line.startswith("▲")] == document["solutions_ki2"][1:4]
    # The console's lines are not copied into the output file, which has each cook in full.
    assert "解の一覧は出力ファイルにあります" not in ws.output()


def test_a_unique_check_shows_no_cook_lines(ws):
    result = check(ws, "p05.kif", UNIQUE_KIF)
    assert result.returncode == 0
    assert "解の一覧は出力ファイルにあります" not in result.stdout.decode()


def test_limit_stop_says_at_least(ws):
    # With --limit 2 the first cook answers "is it unique?": the intended line is found first.
    result = check(ws, "cooked.usi", "position startpos moves 7g7f 3c3d 2g2f 8c8d\n", "--limit", "2")
    console = result.stdout.decode()
    assert result.returncode == 3, console
    assert ("検出解数：2\n解数上限で打ち切り：ほかにも解がある可能性があります。\n"
            "余詰があります：作意手順のほかに少なくとも1通りの解があります。\n") in console
    assert "解数上限：2" in ws.output()


def test_json_of_a_check(ws):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("cooked.csa", COOKED_CSA)
    result = ws.run("--nowait", "--check", "cooked.csa", "--json", "result.json")
    assert result.returncode == 3
    document = json.loads((ws.dir / "result.json").read_text(encoding="utf-8"))
    assert document["problem"] == {"file": str(ws.dir / "cooked.csa"), "start_sfen": INI_SFEN,
                                   "target_sfen": "lnsgkgsnl/1r5b1/p1pppp1pp/1p4p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL b - 5",
                                   "max_depth": 4, "limit": 10, "mode": "check"}
    assert document["interrupted"] is False
    assert document["solutions"] == COOKED_SOLUTIONS
    assert document["verdict"] == "all"
    assert document["check"] == {"intended": COOKED_SOLUTIONS[0], "unique": False,
                                 "cooks": [{"solution": 2, "departure_ply": 2}, {"solution": 3, "departure_ply": 1},
                                           {"solution": 4, "departure_ply": 1}]}
    assert document["counters"]["total_nodes"] > 0
    assert not list(ws.dir.glob("*.tmp"))


def test_json_of_a_default_run(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    result = ws.run("--nowait", "--json", "result.json")
    assert result.returncode == 0
    document = json.loads((ws.dir / "result.json").read_text(encoding="utf-8"))
    assert document["problem"]["mode"] == "default"
    assert document["solutions"] == [["7g7f", "3c3d", "8h2b+", "3a2b"], ["7g7f", "3c3d", "8h2b", "3a2b"]]
    assert "verdict" not in document and "check" not in document


def test_kif_files_of_a_check_are_checked_again_alike(ws):
    result = check(ws, "cooked.csa", COOKED_CSA, "--kif-out", "kif")
    assert result.returncode == 3
    names = sorted(os.listdir(ws.dir / "kif"))
    assert names == ["cooked_1.kif", "cooked_2.kif", "cooked_3.kif", "cooked_4.kif", "cooked_tree.kif"]
    data = (ws.dir / "kif" / "cooked_1.kif").read_bytes()
    assert b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b"")
    text = data.decode("shift_jis")
    assert "手合割：平手\r\n" in text and text.endswith("まで4手\r\n")
    assert "   1 ７六歩(77)   ( 0:00/00:00:00)\r\n" in text
    # Each file written is a record of one solution: checking it gives the same verdict.
    for n, name in enumerate(names[:4]):
        again = ws.run("--nowait", "--check", f"kif/{name}", "--json", f"again{n}.json")
        assert again.returncode == 3
        assert json.loads((ws.dir / f"again{n}.json").read_text())["check"]["intended"] == COOKED_SOLUTIONS[n]


def test_kif_files_of_a_default_run_and_an_unwritable_one(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    (ws.dir / "kif").mkdir()
    (ws.dir / "kif" / "problem_1.kif" / "inside").mkdir(parents=True)  # a folder where the first file goes
    result = ws.run("--nowait", "--kif-out", "kif")
    assert result.returncode == 0
    console = result.stdout.decode()
    assert f"KIFファイルを置き換えられません: {ws.dir}/kif/problem_1.kif（ファイルではなくフォルダです）\n" in console
    assert "【終了】" in console
    assert (ws.dir / "kif" / "problem_1.kif").is_dir()
    assert not list((ws.dir / "kif").glob("*.tmp")), "the failed file's temporary file stays"
    text = (ws.dir / "kif" / "problem_2.kif").read_bytes().decode("shift_jis")
    assert "   3 ２二角(88)   ( 0:00/00:00:00)\r\n   4 同　銀(31)" in text


def long_usi(n):
    shuffle = ["5i5h", "5a5b", "5h5i", "5b5a"]
    return "position startpos moves " + " ".join(shuffle[i % 4] for i in range(n)) + "\n"


# (record file name, its bytes or text, the reason after "棋譜エラー ")
RECORD_ERRORS = [
    ("missing.kif", None, "棋譜ファイルを開けません: {dir}/missing.kif（ファイルが存在しません）"),
    ("unknown.kif", "こんにちは\n", "{dir}/unknown.kif: 棋譜の形式（KIF、KI2、CSA、USI）が分かりません"),
    ("broken.kif", b"\x81\x20\xff\n", "Shift_JIS として読めない文字があります（1行目）: {dir}/broken.kif"),
    ("broken.kifu", b"\xef\xbb\xbf\x81\x20\n", "UTF-8 として読めない文字があります: {dir}/broken.kifu"),
    ("empty.kif", "手合割：平手\n手数----指手---------消費時間--\nまで0手\n", "{dir}/empty.kif: 指し手がありません"),
    ("unreadable.kif", "   1 ７六歩(77)\n   2 ３x歩(33)\n", "{dir}/unreadable.kif: 2手目を読めません: ３x歩(33)（移動先「３x」を読めません。「７六」のように筋を数字、段を漢数字で書きます）"),
    ("escape.kif", "   1 ７六歩\x1b[2J(77)\n", "{dir}/escape.kif: 1手目を読めません: ７六歩<U+001B>[2J(77)（「<U+001B>[2J(77)」を読めません。移動元は「(77)」のように書きます）"),
    ("illegal.kif", "   1 ７六歩(77)\n   2 ７五歩(76)\n", "{dir}/illegal.kif: 2手目 ７五歩(76) は指せません（７六の歩は相手の駒です）"),
    ("hand.kif", "   1 ７六歩(77)\n   2 ３四歩(33)\n   3 ５五歩打\n",
     "{dir}/hand.kif: 3手目 ５五歩打 は指せません（持駒に歩がありません）"),
    ("occupied.kif", "   1 ７六歩(77)\n   2 ３四歩(33)\n   3 ２二角成(88)\n   4 同　銀(31)\n   5 ２二角打\n",
     "{dir}/occupied.kif: 5手目 ２二角打 は指せません（２二には相手の銀があります）"),
    ("nobom.kif", UNIQUE_KIF.encode("utf-16-le"),
     "UTF-16（BOM なし）で保存されているようです。Shift_JIS か UTF-8 で保存してください: {dir}/nobom.kif"),
    ("illegal.csa", "PI\n+\n+7776FU\n+3334FU\n", "{dir}/illegal.csa: 2手目 +3334FU は指せません（後手の手番です）"),
    ("start.usi", "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 3R 1 moves 5i5h\n",
     "{dir}/start.usi: 開始局面が正しくありません: 飛の枚数が多すぎます（盤上と持ち駒で3枚、上限2枚）"),
    ("kings.usi", "sfen 9/9/9/9/9/9/9/9/4K4 b - 1 moves 5i5h\n",
     "{dir}/kings.usi: 開始局面には双方ちょうど1枚の玉が必要です（先手1枚、後手0枚）"),
    ("long.usi", long_usi(1001), "{dir}/long.usi: 指し手が1000手を超えています"),
]


@pytest.mark.parametrize("name,text,reason", RECORD_ERRORS, ids=[e[0] for e in RECORD_ERRORS])
def test_record_error(ws, name, text, reason):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("out.txt", "earlier run\n", encoding="utf-8")
    if text is not None:
        ws.write(name, text)
    result = ws.run("--check", name)
    assert result.returncode == 1
    assert result.stdout.decode() == "棋譜エラー " + reason.format(dir=ws.dir) + "\n"
    # Also on standard error, which a batch of checks keeps when it drops standard output.
    assert result.stderr.decode() == "棋譜エラー " + reason.format(dir=ws.dir) + "\n"
    assert ws.output() == "earlier run\n"


def test_record_error_creates_no_output_file(ws):
    ws.config(OUTPUT_FILE="new.txt")
    result = ws.run("--check", "missing.kif")
    assert result.returncode == 1
    assert not (ws.dir / "new.txt").exists()


@pytest.mark.parametrize("args,error", [
    (["--check", "r.usi", "--limit", "1"], "--limit の値は 2 から 10 までです: '1'"),
    (["--check", "r.usi", "--limit", "11"], "--limit の値は 2 から 10 までです: '11'"),
    (["--check", "r.usi", "--limit", "2x"], "--limit の値は 2 から 10 までです: '2x'"),
    (["--limit", "3"], "--limit は --check と一緒に指定します。"),
    (["--check", "r.usi", "-i", "problem.txt"], "--check と --input は同時に指定できません。"),
    (["--check", "r.usi", "--part", "1/2"], "--check と --part は同時に指定できません。"),
    (["--check", "r.usi", "--merge"], "--check と --merge は同時に指定できません。"),
    (["--check="], "--check に棋譜ファイルを指定してください。"),
])
def test_option_errors(ws, args, error):
    ws.config(OUTPUT_FILE="out.txt")
    result = ws.run(*args)
    assert result.returncode == 2
    assert result.stdout == b""
    assert result.stderr.decode().endswith(f"quenlor: エラー: {error}\n")


# A record whose complete search takes some seconds: the interrupt lands in the middle.
LONG_RECORD = "position startpos moves " + " ".join(
    ["2g2f", "8c8d", "2f2e", "8d8e", "2e2d", "2c2d", "2h2d", "8e8f", "8g8f", "8b8f", "2d2c+", "8f8g+",
     "2c3b", "8g7h"]) + "\n"


def spawn(ws, *args):
    return pexpect.spawn(ws.binary, list(args), cwd=str(ws.dir), timeout=120, encoding="utf-8",
                         env=dict(os.environ, LANG="C.UTF-8"))


@pytest.mark.slow
def test_interrupted_check_gives_no_verdict_and_resumes_to_the_same_one(ws):
    # One thread: on all of a large machine's the check could end before the interrupt.
    ws.config(OUTPUT_FILE="out.txt", THREADS="1")
    ws.write("long.usi", LONG_RECORD)
    uninterrupted = ws.run("--nowait", "--check", "long.usi", "--json", "whole.json", timeout=600)
    assert uninterrupted.returncode in (0, 3)
    whole = json.loads((ws.dir / "whole.json").read_text())

    child = spawn(ws, "--nowait", "--check", "long.usi", "--json", "cut.json")
    child.expect_exact("探索済")
    child.expect_exact("探索済")
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("再開用ファイルを保存しました：long_resume.json")
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 4
    assert "作意手順が" not in child.before and "余詰" not in child.before
    assert (ws.dir / "long_resume.json").exists()
    cut = json.loads((ws.dir / "cut.json").read_text())
    assert cut["interrupted"] is True and "verdict" not in cut and "unique" not in cut["check"]

    resumed = ws.run("--nowait", "--check", "long.usi", "--json", "resumed.json", stdin=b"y\n", timeout=600)
    console = resumed.stdout.decode()
    assert "再開用ファイルを使って検討を再開します。" in console
    assert resumed.returncode == uninterrupted.returncode
    verdict = [line for line in uninterrupted.stdout.decode().split("\n") if line.startswith(("作意手順が", "余詰"))]
    assert len(verdict) == 1 and verdict[0] in console
    assert json.loads((ws.dir / "resumed.json").read_text())["solutions"] == whole["solutions"]


@pytest.mark.parametrize("order,line,refused", [
    (None, None, "search_order"),
    ("intended_line_first", None, "intended_line"),
    # Another intended line of the same start, target and length: its places are other moves.
    ("intended_line_first", COOKED_SOLUTIONS[1], "intended_line"),
    ("intended_line_first", COOKED_SOLUTIONS[0], None),
])
def test_a_check_resumes_only_a_state_of_its_own_order(ws, order, line, refused):
    # Saved first moves and units are places in the search's order, which follows the intended
    # line: a check's state saved in another order, or for another line, is refused rather than
    # misread.
    problem = {"start_sfen": INI_SFEN,
               "target_sfen": "lnsgkgsnl/1r5b1/p1pppp1pp/1p4p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL b - 5",
               "max_depth": 4, "limit": 10, "margin": 0, "fixed_pieces": [], "search_mode": "complete"}
    if order:
        problem["search_order"] = order
    if line:
        problem["intended_line"] = line
    # The first move 7g7f done, both of its solutions saved.
    state = {"version": "1.0.1", "problem": problem, "progress": {"completed_first_moves": 1},
             "solutions": COOKED_SOLUTIONS[:2]}
    ws.write("cooked_resume.json", json.dumps(state), encoding="utf-8")
    result = check(ws, "cooked.csa", COOKED_CSA, "--resume")
    console = result.stdout.decode()
    lines = console.split("\n")
    if not refused:
        assert result.returncode == 3 and "再開用ファイルを使って検討を再開します。" in lines
        assert "余詰があります：作意手順のほかに3通りの解があります。\n" in console
    else:
        # Not offered: the check ends, saying why and how to start afresh.
        assert result.returncode == 4, console
        assert lines[-1] == "" and lines[-2].startswith("入力値エラー: 再開用ファイル「cooked_resume.json」はこの棋譜の検討には使えません（")
        assert f"{refused} 不一致" in lines[-2] and lines[-2].endswith("）。最初から検討するには --fresh を付けてください。")


COOKED_TARGET = "lnsgkgsnl/1r5b1/p1pppp1pp/1p4p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL b - 5"


def saved_check_state(target=COOKED_TARGET, limit=10, solutions=COOKED_SOLUTIONS[:2]):
    problem = {"start_sfen": INI_SFEN, "target_sfen": target, "max_depth": 4, "limit": limit, "margin": 0,
               "fixed_pieces": [], "search_mode": "complete", "search_order": "intended_line_first",
               "intended_line": COOKED_SOLUTIONS[0]}
    return json.dumps({"version": "1.0.1", "problem": problem, "progress": {"completed_first_moves": 1},
                       "solutions": solutions})


# A check that ends without a verdict exits 4, never 0 ("unique") or 3 ("cooked"), and no line
# ends in an empty reason. A state that cannot be the record's (saved before the record was
# mended) is not offered: asked to resume, the check says why and how to start afresh; otherwise
# it starts afresh.
EDITED = saved_check_state(target=INI_SFEN.replace(" 1", " 5"))
NO_VERDICT_CASES = [
    ("edited-resume", EDITED, ["--resume"], 4,
     ["入力値エラー: 再開用ファイル「cooked_resume.json」はこの棋譜の検討には使えません（target_sfen 不一致）。"
      "最初から検討するには --fresh を付けてください。"]),
    ("edited-asked", EDITED, [], 3,
     ["再開用ファイル「cooked_resume.json」はこの棋譜の検討には使えません（target_sfen 不一致）。最初から検討します。",
      "余詰があります：作意手順のほかに3通りの解があります。"]),
    ("unreadable-resume", "{", ["--resume"], 4,
     ["入力値エラー: 再開用ファイル「cooked_resume.json」はこの棋譜の検討には使えません（再開用ファイル"]),
    ("limit-reached", saved_check_state(limit=2, solutions=COOKED_SOLUTIONS[:2]), ["--resume", "--limit", "2"], 4,
     ["すでに解数上限に到達しています。"]),
]


@pytest.mark.parametrize("state,args,status,lines", [c[1:] for c in NO_VERDICT_CASES], ids=[c[0] for c in NO_VERDICT_CASES])
def test_a_check_without_a_verdict_has_a_status_of_its_own(ws, state, args, status, lines):
    ws.write("cooked_resume.json", state, encoding="utf-8")
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("cooked.csa", COOKED_CSA)
    result = ws.run("--nowait", "--check", "cooked.csa", *args, stdin=b"y\n")
    console = result.stdout.decode()
    assert result.returncode == status, console
    for line in lines:
        assert any(l.startswith(line) for l in console.split("\n")), (line, console)
    assert "検討を再開しますか" not in console
    assert not any(l.rstrip(" ").endswith(":") or l.endswith(": ") for l in console.split("\n")), console


@pytest.mark.parametrize("answer", ["y", "n"])
def test_an_interrupted_check_exits_with_the_no_verdict_status(ws, answer):
    ws.config(OUTPUT_FILE="out.txt", THREADS="1")
    # A check of tens of seconds, so that the interrupt comes while it runs (c22's ends in 0.1 s now).
    ws.write("c29.usi", open(os.path.join(os.path.dirname(__file__), "..", "..", "bench", "problems", "long",
                                          "c29_startpos_rook_raid_unpromoted.usi"), encoding="utf-8").read(),
             encoding="utf-8")
    child = spawn(ws, "--nowait", "--check", "c29.usi", "--json", "cut.json")
    child.expect_exact("探索済")
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline(answer)
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 4, child.before
    assert "作意手順が" not in child.before and "余詰" not in child.before
    assert (ws.dir / "c29_resume.json").exists() == (answer == "y")
    assert json.loads((ws.dir / "cut.json").read_text())["interrupted"] is True


# The notice is given whatever ends the main line: its last move, or a special move before the branches.
@pytest.mark.parametrize("name,record", [
    ("ended.kif", "手合割：平手\n   1 ７六歩(77)\n   2 ３四歩(33)\n   3 ２二角成(88)+\n   4 同　銀(31)\n"
                  "   5 中断\nまで4手で中断\n\n変化：3手\n   3 ２二角(88)\n   4 同　銀(31)\n"),
    ("ended.ki2", "手合割：平手\n▲７六歩　△３四歩　▲２二角成　△同　銀\nまで4手で中断\n\n変化：3手\n▲２二角不成　△同　銀\n"),
], ids=["kif", "ki2"])
def test_variations_after_a_special_move_are_said_left_out(ws, name, record):
    result = check(ws, name, record)
    console = result.stdout.decode()
    assert result.returncode == 3, console
    assert console.count("棋譜の変化手順は読まず、本譜だけを検討します。\n") == 1
    assert "作意手順：4手\n" in console


def test_variations_are_left_out_and_said_once(ws):
    record = ("手合割：平手\n   1 ７六歩(77)\n   2 ３四歩(33)\n   3 ２二角成(88)+\n   4 同　銀(31)\n\n"
              "変化：3手\n   3 ２二角(88)\n   4 同　銀(31)\n\n変化：1手\n   1 ２六歩(27)\n")
    result = check(ws, "branch.kif", record)
    console = result.stdout.decode()
    assert result.returncode == 3, console
    assert console.count("棋譜の変化手順は読まず、本譜だけを検討します。\n") == 1
    assert "作意手順：4手\n" in console
    assert "余詰があります：作意手順のほかに1通りの解があります。\n" in console


# What only the check's own options name is taken from the working directory; -i, -o and the
# settings keep the program's directory.
def test_paths_of_the_check_options_are_taken_from_the_working_directory(ws):
    ws.config(OUTPUT_FILE="out.txt")
    work = ws.dir.parent / "mywork"
    (work / "sub").mkdir(parents=True)
    (work / "sub" / "line.usi").write_text("position startpos moves 7g7f 3c3d 2g2f 8c8d\n")
    result = ws.run("--nowait", "--check", "sub/line.usi", "--json", "r.json", "--kif-out", "kif", "--ki2-out", "ki2",
                    cwd=work)
    assert result.returncode == 3, result.stdout.decode()
    document = json.loads((work / "r.json").read_text())
    assert document["problem"]["file"] == str(work / "sub" / "line.usi")
    assert (work / "kif" / "line_tree.kif").exists() and (work / "ki2" / "line_1.ki2").exists()
    assert ws.output() is not None  # the output file beside the program
    assert f"解の一覧は出力ファイルにあります：{ws.dir}/out.txt" in result.stdout.decode()
    # A --check-line's files are named in the working directory too; -o keeps the program's.
    line = ws.run("--nowait", "--check-line", "76歩 34歩 26歩 84歩", "--json", "line.json", "-o", "line_out.txt",
                  cwd=work)
    assert line.returncode == 3
    assert json.loads((work / "line.json").read_text())["problem"]["file"].startswith(str(work / "check_line_"))
    assert (ws.dir / "line_out.txt").exists() and not (work / "line_out.txt").exists()
    # A record missing from the working directory is named there.
    missing = ws.run("--nowait", "--check", "none.kif", cwd=work)
    assert missing.returncode == 1
    assert missing.stdout.decode() == f"棋譜エラー 棋譜ファイルを開けません: {work}/none.kif（ファイルが存在しません）\n"


def test_a_record_as_the_only_argument_at_a_prompt_is_an_option_error(ws):
    # Only a record dropped on the program in a window of its own (Windows' Explorer; tested under
    # Wine) is checked; typed or scripted, a lone path is the option error it always was.
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("cooked.usi", "position startpos moves 7g7f 3c3d 2g2f 8c8d\n")
    for args in (["cooked.usi"], ["cooked.usi", "other.usi"], ["cooked.usi", "--nowait"]):
        refused = ws.run(*args)
        assert refused.returncode == 2
        assert refused.stderr.decode().endswith("quenlor: エラー: オプションではない引数は指定できません: cooked.usi\n")
