"""Cases run by both programs on the same inputs, each in its own folder tree of the same
layout; everything they print and write must be the same (see conftest.py for what is masked)."""

import json

import pytest

from conftest import (INI_SFEN, JAPANESE, ROOT, TARGET_4, WESTERN, At, Rel, assert_same, bench_problem, differences,
                      problem_text, snapshot)

CODE_PAGES = pytest.mark.parametrize("lang", [JAPANESE, WESTERN], ids=["cp932", "cp1252"])

# The benchmark problem p05_pawn_exchange_7 played out, as a composer's program saves it (Shift_JIS, CR LF).
UNIQUE_KIF = (
    "# ---- 棋譜ファイル ----\r\n"
    "開始日時：2026/12/16 10:00:00\r\n"
    "手合割：平手\r\n"
    "先手：作者\r\n"
    "手数----指手---------消費時間--\r\n"
    "   1 ２六歩(27)   ( 0:01/00:00:01)\r\n"
    "   2 ８四歩(83)   ( 0:01/00:00:01)\r\n"
    "*飛車先の歩交換を目指す\r\n"
    "   3 ２五歩(26)   ( 0:01/00:00:02)\r\n"
    "   4 ８五歩(84)   ( 0:01/00:00:02)\r\n"
    "   5 ２四歩(25)   ( 0:01/00:00:03)\r\n"
    "   6 同　歩(23)   ( 0:01/00:00:03)\r\n"
    "   7 同　飛(28)   ( 0:01/00:00:04)\r\n"
    "   8 中断         ( 0:01/00:00:04)\r\n"
    "まで7手で中断\r\n")
# Two pawn pushes a side in either order: four solutions, the record's and three cooks.
COOKED_CSA = "V2.2\nN+作者\nPI\n+\n+7776FU,T1\n-3334FU,T1\n+2726FU,T1\n-8384FU,T1\n%CHUDAN\n"


@pytest.mark.parametrize("level,args,stdin", [("1", [], b"\n"), ("3", ["--nowait"], None)],
                         ids=["level 1 with the end wait", "level 3"])
def test_sample_problem(pair, level, args, stdin):
    # The bundled config with its problem beside the program, as the zip holds them.
    sample = (ROOT / "examples" / "sample_opening_4plies.txt").read_bytes()
    pair.write_prog("sample_opening_4plies.txt", sample)
    pair.config(OUTPUT_LEVEL=level, ST_POS_OUTPUT_MODE="1", TT_MEMORY_MB="64", INPUT_FILE="sample_opening_4plies.txt",
                OUTPUT_FILE="quenlor_output.txt")
    linux, windows = pair.compare(*args, stdin=stdin)
    assert linux.returncode == 0 and "検出解数：2" in linux.stdout.decode()


def test_sample_problem_as_the_source_tree_holds_it(pair):
    # examples/config.txt names its problem by a relative path with '..' and forward slashes.
    pair.write("examples/sample_opening_4plies.txt", (ROOT / "examples" / "sample_opening_4plies.txt").read_bytes())
    pair.write_prog("config.txt", (ROOT / "examples" / "config.txt").read_bytes())
    linux, _ = pair.compare("--nowait")
    assert linux.returncode == 0 and "検出解数：2" in linux.stdout.decode()


SETUP_FAILURES = {
    "problem file missing": (["-i", "nothing.txt"], {}),
    "problem file missing, absolute path": (["-i", At("問題 フォルダ/無い問題.txt")], {}),
    "problem file saved as UTF-8": ([], {"problem.txt": ("# 角交換の問題\n" + problem_text(), "utf-8")}),
    "a folder in place of the problem file": (["-i", "folder.txt"], {"folder.txt/keep": ("", "cp932")}),
    "output folder missing": (["-o", Rel("no/such/out.txt")], {}),
    "target without kings": ([], {"problem.txt": ("TARGET_SFEN = 9/9/9/9/9/9/9/9/9 b - 1\nMAX_DEPTH = 4\n"
                                                  "LIMIT = 1\nMARGIN = 0\n", "cp932")}),
    "circled digit in the config": ([], {"config.txt": ("# 設定①\nINPUT_FILE = problem.txt\nOUTPUT_FILE = out.txt\n",
                                                        "cp932")}),
}


@pytest.mark.parametrize("case", SETUP_FAILURES)
def test_setup_failure(pair, case):
    args, files = SETUP_FAILURES[case]
    pair.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    pair.write_prog("problem.txt", problem_text())
    pair.write_prog("out.txt", "earlier run\n", encoding="utf-8")
    for name, (text, encoding) in files.items():
        pair.write_prog(name, text, encoding=encoding)
    linux, _ = pair.compare(*args)
    assert linux.returncode == 1


RESUME_OF_ANOTHER_PROBLEM = {
    "version": "1.0.1",
    "problem": {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 6, "limit": 10, "margin": 0, "fixed_pieces": []},
    "progress": {"completed_first_moves": 0}, "solutions": []}


@pytest.mark.parametrize("resume", [b'{"version": "1.0.1", "problem": ', json.dumps(RESUME_OF_ANOTHER_PROBLEM).encode()],
                         ids=["cut short", "another problem"])
def test_input_error_inside_the_run_frame(pair, resume):
    pair.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    pair.write_prog("problem.txt", problem_text())
    pair.write_prog("problem_resume.json", resume)
    linux, _ = pair.compare("--nowait", "--resume")
    assert linux.returncode == 0 and "入力値エラー" in linux.stdout.decode()


@pytest.mark.parametrize("problem", ["p07_promotions_8.txt", "p09_return_home_8.txt"])
def test_complete_search_on_two_threads(pair, problem):
    # On several threads the node count depends on which thread meets a position first (the
    # statistics are compared on one thread below).
    pair.config(OUTPUT_LEVEL="1", THREADS="1", TT_MEMORY_MB="64", OUTPUT_FILE="out.txt")
    pair.write_prog("problem.txt", bench_problem(problem))
    linux, _ = pair.compare("--nowait", "--complete", "--threads", "2", "-i", "problem.txt", "--json", "result.json",
                            "--ki2-out", "ki2", masks=("progress", "counters"))
    assert linux.returncode == 0


def test_pruning_statistics_of_one_thread(pair):
    # One thread: every counter, the table's figures and the cost cache's are the same.
    pair.config(OUTPUT_LEVEL="3", TT_MEMORY_MB="64", OUTPUT_FILE="out.txt")
    pair.write_prog("problem.txt", bench_problem("p11_midgame_drops_8.txt"))
    pair.compare("--nowait", "--complete", "-i", "problem.txt", "--json", "result.json", masks=("progress",))
    pair.compare("--nowait", "-i", "problem.txt")


@CODE_PAGES
@pytest.mark.parametrize("record", [At("将棋 問題/作意.kif"), Rel("将棋 問題/作意.kif")], ids=["absolute", "relative"])
def test_check_of_a_kif_file_in_japanese_folders(make_pair, lang, record):
    pair = make_pair()
    pair.config(OUTPUT_FILE="出力 ファイル.txt")
    where = "将棋 問題/作意.kif" if isinstance(record, At) else f"{pair.folder}/将棋 問題/作意.kif"
    pair.write(where, UNIQUE_KIF)
    for side in pair.sides:
        (side.root / "結果 フォルダ").mkdir()
    linux, _ = pair.compare("--nowait", "--check", record, "--kif-out", At("棋譜 出力"), "--ki2-out", Rel("棋譜 KI2"),
                            "--json", At("結果 フォルダ/結果.json"), lang=lang, masks=("progress",))
    assert linux.returncode == 0 and "作意手順が唯一の解です。" in linux.stdout.decode()


def test_check_of_a_cooked_record(pair):
    pair.config(OUTPUT_FILE="out.txt")
    pair.write_prog("cooked.csa", COOKED_CSA)
    linux, _ = pair.compare("--nowait", "--check", "cooked.csa", "--limit", "3", "--kif-out", "kif", "--json", "r.json",
                            masks=("progress",))
    assert linux.returncode == 3
    # The console shows the cooks found and where they all are; the tree record holds them all.
    lines = linux.stdout.decode().split("\n")
    at = lines.index("余詰があります：作意手順のほかに少なくとも2通りの解があります。")
    assert lines[at + 1:at + 4] == ["▲７六歩　△８四歩　▲２六歩　△３四歩（2手目で作意手順と分かれます）",
                                    "▲２六歩　△３四歩　▲７六歩　△８四歩（1手目で作意手順と分かれます）",
                                    f"解の一覧は出力ファイルにあります：{pair.linux.dir}/out.txt"]
    assert (pair.windows.dir / "kif" / "cooked_tree.kif").exists()


# A check that ends without a verdict: status 4, the same on both systems; a saved state of the
# record before it was mended is not offered. A record error is on standard error as well.
MENDED_STATE = json.dumps({
    "version": "1.0.1",
    "problem": {"start_sfen": INI_SFEN, "target_sfen": INI_SFEN.replace(" 1", " 5"), "max_depth": 4, "limit": 10,
                "margin": 0, "fixed_pieces": [], "search_mode": "complete", "search_order": "intended_line_first"},
    "progress": {"completed_first_moves": 1}, "solutions": []})
NO_VERDICT = {
    "a state of the record before it was mended, --resume": (["--resume"], MENDED_STATE, COOKED_CSA, 4),
    "a state of the record before it was mended, asked": ([], MENDED_STATE, COOKED_CSA, 3),
    "a record that cannot be read": ([], None, "PI\n+\n+7776FU\n+3334FU\n", 1),
}


@pytest.mark.parametrize("case", NO_VERDICT)
def test_check_statuses_a_script_can_trust(pair, case):
    args, state, record, status = NO_VERDICT[case]
    pair.config(OUTPUT_FILE="out.txt")
    pair.write_prog("cooked.csa", record)
    if state:
        pair.write_prog("cooked_resume.json", state, encoding="utf-8")
    linux, _ = pair.compare("--nowait", "--check", "cooked.csa", *args, stdin=b"y\n", masks=("progress",))
    console = linux.stdout.decode()
    assert linux.returncode == status, console
    assert "検討を再開しますか" not in console and "入力値エラー: \n" not in console
    if status == 1:
        assert linux.stderr.decode().startswith("棋譜エラー ") and "は指せません（後手の手番です）" in linux.stderr.decode()


def test_parts_then_merge(pair):
    pair.config(OUTPUT_LEVEL="2", TT_MEMORY_MB="64")
    pair.write("問題/problem.txt", bench_problem("p11_midgame_drops_8.txt"))
    problem = At("問題/problem.txt")
    for k in ("1/2", "2/2"):
        linux, _ = pair.compare("--nowait", "--complete", "-i", problem, "-o", f"part{k[0]}.txt", "--part", k,
                                masks=("progress",))
        assert linux.returncode == 0
    linux, _ = pair.compare("--nowait", "--complete", "-i", problem, "-o", "merged.txt", "--merge", "--json", "m.json")
    assert linux.returncode == 0 and "統計と処理時間は2個の部分の合計です" in (pair.linux.dir / "merged.txt").read_text()


@CODE_PAGES
@pytest.mark.parametrize("args", [
    ["--help"], ["-h", "--bogus"], ["--threads", "x"], ["--threads", "2000"], ["--resume", "--fresh"], ["--part"],
    ["--c"], ["位置引数", "二つ目"], ["位置引数", "--nowait"], ["--不明な-オプション"], ["--check-line", "76歩 34歩", "--limit", "１"],
], ids=lambda a: " ".join(a))
def test_help_and_option_errors(make_pair, lang, args):
    pair = make_pair()
    linux, _ = pair.compare(*args, lang=lang)
    assert linux.returncode == (0 if args == ["--help"] else 2)


@pytest.mark.parametrize("folder,lang", [("prog", JAPANESE), ("将棋 ソフト", JAPANESE), ("将棋 ソフト", WESTERN)],
                         ids=["prog", "japanese name cp932", "japanese name cp1252"])
def test_program_finds_its_folder_from_its_own_path(make_pair, folder, lang):
    # Started from elsewhere (a shortcut, another folder's prompt), it still reads its own config.txt.
    pair = make_pair(folder)
    pair.config(INPUT_FILE="問題.txt", OUTPUT_FILE="出力.txt")
    pair.write_prog("問題.txt", problem_text())
    for side in pair.sides:
        (side.root / "elsewhere").mkdir()
        side.write("elsewhere/config.txt", "INPUT_FILE = missing.txt\n")
    results = tuple(side.run("--nowait", cwd=side.root / "elsewhere", lang=lang) for side in pair.sides)
    assert_same(pair, results)
    assert results[0].returncode == 0 and (pair.windows.dir / "出力.txt").exists()


def test_normalisation_shows_a_difference(pair):
    # The masks must not hide what differs: the same run, one side's problem asked in 5 plies.
    pair.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    pair.linux.write(f"{pair.folder}/problem.txt", problem_text())
    pair.windows.write(f"{pair.folder}/problem.txt", problem_text(max_depth="5"))
    results = pair.run("--nowait")
    found = differences(snapshot(pair.linux, results[0]), snapshot(pair.windows, results[1]))
    assert [f.split(":")[0] for f in found] == [f"file {pair.folder}/out.txt", f"file {pair.folder}/problem.txt", "stdout"]
