"""The search run and its report: solution count, time, statistics, solutions, interrupt."""

import os
import re
import signal

import pexpect
import pytest

from conftest import INI_SFEN, TARGET_4

STAT_LABELS_2 = ["---- 枝刈り統計 ----", "総ノード数  ：", "盤上手数計算：", "先手持駒    ：", "後手持駒    ：",
                 "---- 手数別 ----", "0手目での枝刈り：", "1手目での枝刈り：", "2手目での枝刈り：", "3手目での枝刈り：",
                 "4手目での枝刈り：", "---- 置換表 ----", "参照回数    ：", "ヒット回数  ：", "ヒット率    ：",
                 "新規登録数  ：", "更新回数    ：", "追い出し回数：", "最終サイズ  ：", "登録数上限  ：",
                 "メモリ上限  ：", "ヒット猶予  ："]
STAT_LABELS_3 = ["---- コスト計算 TT ----", "参照回数    ：", "ヒット回数  ：", "ヒット率    ：", "最終サイズ  ：",
                 "登録数上限  ："]


def solve(ws, level, **extra):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", OUTPUT_LEVEL=level, **extra)
    ws.problem(margin="9")
    result = ws.run("--nowait")
    assert result.returncode == 0
    return result.stdout.decode().splitlines(), ws.output().splitlines()


def report_part(file_lines):
    """The lines of the last run from its solution count to its end line."""
    start = max(i for i, line in enumerate(file_lines) if line.startswith("検出解数："))
    return file_lines[start:]


def test_report_at_level_1(ws):
    console, file_lines = solve(ws, "1")
    assert console[-4:] == ["検出解数：2", "処理時間：0時間0分0秒", console[-2], ""]
    assert re.fullmatch(r"【終了】\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", console[-2])
    assert console[-6] == "探索中…" or console[-5].startswith("\r[") or "探索済" in console[-5]
    part = report_part(file_lines)
    assert part[:2] == ["検出解数：2", "処理時間：0時間0分0秒"]
    assert re.fullmatch(r"総ノード数  ：[\d,]+", part[2])
    assert part[3:13] == ["=== 解 #1 ===", "  1 ７六歩(77)", "  2 ３四歩(33)", "  3 ２二角成(88)", "  4 同　銀(31)",
                          "=== 解 #2 ===", "  1 ７六歩(77)", "  2 ３四歩(33)", "  3 ２二角(88)", "  4 同　銀(31)"]
    assert part[13].startswith("【終了】") and part[14:] == [""]


def test_statistics_block_at_levels_2_and_3(ws):
    _, file_lines = solve(ws, "2")
    block = report_part(file_lines)[2:2 + len(STAT_LABELS_2)]
    assert [line[:len(label)] for line, label in zip(block, STAT_LABELS_2)] == STAT_LABELS_2
    assert re.fullmatch(r"盤上手数計算：[\d,]+ \(\d+\.\d\d%\)", block[2])
    assert re.fullmatch(r"ヒット率    ：\d+\.\d\d %", block[14])
    assert block[20] == "メモリ上限  ：256 MB" and block[21] == "ヒット猶予  ：5手"
    assert block[10] == "4手目での枝刈り：0"
    assert report_part(file_lines)[2 + len(STAT_LABELS_2)] == "=== 解 #1 ==="

    _, file_lines = solve(ws, "3", TT_MEMORY_MB="1")
    block = report_part(file_lines)[2:2 + len(STAT_LABELS_2) + len(STAT_LABELS_3)]
    labels = STAT_LABELS_2 + STAT_LABELS_3
    assert [line[:len(label)] for line, label in zip(block, labels)] == labels
    assert block[19] == "登録数上限  ：3,145" and block[-1] == "登録数上限  ：2,097"
    # Identities of a finished search: every move made is looked up in the cost cache, and the
    # prunes by cause add up to the prunes by depth.
    value = lambda line: int(line.split("：")[1].split(" ")[0].replace(",", ""))
    cost_lookups, nodes = value(block[23]), value(block[1])
    assert cost_lookups == nodes
    assert value(block[2]) + value(block[3]) + value(block[4]) == sum(value(line) for line in block[6:11])


@pytest.mark.parametrize("memory,shown", [("-9223372036854775808", "-9,223,372,036,854,775,808"), ("-1", "-1")])
def test_negative_memory_setting_is_printed_whole(ws, memory, shown):
    _, file_lines = solve(ws, "2", TT_MEMORY_MB=memory)
    assert f"メモリ上限  ：{shown} MB" in report_part(file_lines)


def test_piece_count_mismatch_ends_the_frame_with_an_input_error(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(target="lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN1 b - 1", max_depth="2")
    result = ws.run("--nowait")
    assert result.returncode == 0
    assert result.stdout.decode().splitlines()[-4:] == [
        "探索中…", "入力値エラー: 開始局面と指定局面で各駒種の枚数が一致しません:",
        "start : {2: 4, 1: 18, 3: 4, 5: 2, 6: 2, 4: 4, 7: 4, 0: 2}",
        "target: {2: 3, 1: 18, 3: 4, 5: 2, 6: 2, 4: 4, 7: 4, 0: 2}"]
    assert "探索中" not in ws.output() and "入力値エラー" not in ws.output()


def test_debug_line_length_and_trace(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(extra="DEBUG_SOL_START\n7g7f\n3c3d\n8h2b+\n3a2b\nDEBUG_SOL_END\n")
    result = ws.run("--nowait")
    assert "h_solの長さ：5" in result.stdout.decode().splitlines()
    text = ws.output()
    assert "h_solの長さ：5" in text
    labels = set(re.findall(r"手数計算の結果、(\d+)手目の局面が枝刈りされました。", text))
    assert labels <= {"1", "2", "3", "4", "5"} and "1" in labels
    first = text.index("手数計算の結果、1手目の局面が枝刈りされました。")
    lines = text[first:].splitlines()
    assert re.fullmatch(r"need_s：\d+、avail_s：\d+", lines[1])
    assert re.fullmatch(r"need_g：\d+、avail_g：\d+", lines[2])
    assert lines[3] == "" and lines[4].startswith("後手の持駒：")
    assert "----------" in lines[5:22]


@pytest.mark.parametrize("moves,number,text", [
    (["7g7f", "2f2e", "8h2b+"], 2, "2f2e"),       # no piece of white's on 2f
    (["7g7f", "zzzz"], 2, "zzzz"),
    (["7g7f", "3c3d", "# 角交換"], 3, "# 角交換"),  # comment lines inside the block are moves too
    (["7g7f+"], 1, "7g7f+"),                       # no promotion outside the zone
])
def test_unusable_debug_move_is_named(ws, moves, number, text):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(extra="DEBUG_SOL_START\n" + "\n".join(moves) + "\nDEBUG_SOL_END\n")
    result = ws.run("--nowait")
    expected = [f"デバッグ手順の{number}手目を指せません: {text}", f"h_solの長さ：{number}"]
    console = result.stdout.decode().splitlines()
    at = console.index(expected[0])
    assert console[at:at + 2] == expected
    assert "\n".join(expected) + "\n" in ws.output()
    assert "検出解数：2" in console  # the debug line is only a diagnostic


def test_interrupt_during_a_long_search(ws):
    # Back to the initial position with white to move: reachable only in an odd number of
    # plies, and far too many lines to finish.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(target=INI_SFEN, max_depth="31", limit="10", margin="0")
    child = pexpect.spawn(ws.binary, ["--nowait"], cwd=str(ws.dir), timeout=30, encoding="utf-8",
                          env=dict(os.environ, LANG="C.UTF-8"))
    child.expect_exact("探索中…")
    child.expect_exact("探索済")
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("n")
    child.expect_exact("【中断終了】")
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0
    text = ws.output()
    assert text.endswith("【中断終了】\n\n")
    assert "総ノード数" not in text and "検出解数" not in text
