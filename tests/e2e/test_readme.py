"""The README's examples, run as written through the real binary, and the bundled samples'
claims about their solutions."""

import pathlib
import re
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
README = (ROOT / "README.md").read_text(encoding="utf-8")
FENCED = re.findall(r"^```[^\n]*\n(.*?)^```", README, flags=re.M | re.S)
PROBLEM_EXAMPLES = [block for block in FENCED if re.search(r"^TARGET_SFEN = ", block, flags=re.M)]
SAMPLES = sorted((ROOT / "examples").glob("sample_*.txt"))


def run_problem(ws, problem_bytes, **settings):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", **settings)
    ws.write("problem.txt", problem_bytes)
    result = ws.run("--nowait")
    return result, result.stdout.decode().splitlines()


def solution_count(console):
    counts = [line for line in console if line.startswith("検出解数：")]
    assert len(counts) == 1, console
    return int(counts[0].removeprefix("検出解数："))


def test_the_readme_has_a_problem_example():
    assert PROBLEM_EXAMPLES


@pytest.mark.parametrize("block", PROBLEM_EXAMPLES)
def test_readme_problem_example_runs_as_written(ws, block):
    # Saved in Shift_JIS, as the README tells the user to.
    result, console = run_problem(ws, block.encode("shift_jis"))
    assert result.returncode == 0, console
    assert not [line for line in console if "エラー" in line or "指せません" in line]
    if "DEBUG_SOL_START" in block:
        debug_moves = block.split("DEBUG_SOL_START\n")[1].split("DEBUG_SOL_END")[0].split()
        assert f"h_solの長さ：{len(debug_moves) + 1}" in console
    assert solution_count(console) == 2  # the README says: two solutions


def test_readme_output_example_is_the_default_samples_output(ws):
    # The block that follows "it ends like this": the tail of the output file of the default
    # sample at level 1; times are whatever the clock said.
    block = README.split("it ends like this:")[1].split("```")[1].removeprefix("\n")
    expected = block.splitlines()
    result, _ = run_problem(ws, (ROOT / "examples" / "sample_opening_4plies.txt").read_bytes(), OUTPUT_LEVEL="1")
    assert result.returncode == 0
    actual = ws.output().splitlines()
    actual = actual[len(actual) - len(expected) - 1:-1]  # the run ends with an empty line
    assert len(actual) == len(expected)
    for have, want in zip(actual, expected):
        if want.startswith("【終了】"):
            assert re.fullmatch(r"【終了】\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", have)
        elif want.startswith("処理時間："):
            assert re.fullmatch(r"処理時間：\d+時間\d+分\d+秒", have)
        else:
            assert have == want


@pytest.mark.parametrize("sample", SAMPLES, ids=[s.name for s in SAMPLES])
def test_sample_runs_and_keeps_its_word(ws, sample):
    data = sample.read_bytes()
    text = data.decode("shift_jis")
    claim = re.search(r"解は(\d+)つ", text)
    limit = int(re.search(r"^LIMIT = (\d+)", text, flags=re.M).group(1))
    result, console = run_problem(ws, data)
    assert result.returncode == 0
    assert not [line for line in console if "エラー" in line or "指せません" in line]
    count = solution_count(console)
    assert count >= 1
    if claim:
        assert limit > int(claim.group(1)), "a count is only confirmed below the limit"
        assert count == int(claim.group(1))


def test_readme_parallel_recipe_lists_cooked_and_failed_records(ws):
    # The recipe's command as GNU parallel runs it for each record: {} the record, {.} without its extension.
    recipe = next(block for block in FENCED if block.startswith("parallel '"))
    command = recipe.split("'")[1].replace("build/quenlor", ws.binary)
    ws.config(OUTPUT_FILE="out.txt")
    records = ws.dir / "records"
    records.mkdir()
    (records / "unique.usi").write_text("position startpos moves 7g7f 3c3d\n")
    (records / "cooked.usi").write_text("position startpos moves 7g7f 3c3d 2g2f 8c8d\n")
    (records / "broken.usi").write_text("position startpos moves 7g7f 7g7f\n")
    printed, errors = [], []
    for record in sorted(records.iterdir()):
        line = command.replace("{.}", str(record.with_suffix(""))).replace("{}", str(record))
        done = subprocess.run(["sh", "-c", line], capture_output=True, timeout=60)
        printed += done.stdout.decode().splitlines()
        errors += done.stderr.decode().splitlines()
    assert printed == [f"failed (1): {records}/broken.usi", f"cooked: {records}/cooked.usi"]
    assert errors == [f"棋譜エラー {records}/broken.usi: 2手目 7g7f は指せません（７七に駒がありません）"]
    assert (records / "unique.log").exists() and (records / "cooked.log").exists()


def test_readme_opens_with_the_composers_quick_start_and_gives_the_checkpoint_default():
    sections = re.findall(r"(?m)^## (.+)$", README)
    assert sections[0] == "Quick start for composers"
    checkpoint = (ROOT / "src" / "walk" / "checkpoint.h").read_text()
    seconds = re.search(r"DEFAULT_CHECKPOINT_SECONDS = (\d+);", checkpoint).group(1)
    row = next(line for line in README.splitlines() if line.startswith("| `CHECKPOINT_SECONDS` |"))
    assert f"| {seconds} in the complete search" in row


def test_the_zips_japanese_guide_covers_the_check():
    guide = (ROOT / "packaging" / "windows" / "はじめにお読みください.txt").read_text(encoding="utf-8")
    guide.encode("shift_jis")  # the zip holds it in Shift_JIS
    for text in ["--check 作意.kif", "--check-line", "--limit 2", "ドラッグ＆ドロップ", "_tree.kif", "出力ファイル",
                 "作意手順が唯一の解です。", "余詰があります", "README.md", "--version", "  4    --check で結論が出ず"]:
        assert text in guide, text
