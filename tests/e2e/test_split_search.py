"""A complete search split into parts: the parts run through GNU parallel and merged give the
single run's report; the options' setup failures; every merge refusal with its message, the
output file untouched and exit status 1; an interrupted part resumed from its part file."""

import json
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pexpect
import pytest

from conftest import answer

BENCH = Path(__file__).resolve().parents[2] / "bench" / "problems"
MERGE_ERROR = "統合エラー "


def bench_problem(ws, name, limit=None):
    text = (BENCH / name).read_bytes()
    if limit is not None:
        text = b"\n".join(b"LIMIT = %d" % limit if line.startswith(b"LIMIT") else line for line in text.split(b"\n"))
    ws.write("problem.txt", text)


def split_run(ws, *args, out="out.txt"):
    return ws.run("--nowait", "--complete", "-i", "problem.txt", "-o", out, *args)


@pytest.mark.slow
@pytest.mark.parametrize("problem,limit", [("p11_midgame_drops_8.txt", None), ("p11_midgame_drops_8.txt", 1),
                                           ("p05_pawn_exchange_7.txt", None)])
def test_parts_run_through_gnu_parallel_merge_into_the_single_run(ws, problem, limit):
    ws.config(OUTPUT_LEVEL="2")
    bench_problem(ws, problem, limit)
    assert split_run(ws, out="single.txt").returncode == 0
    parallel = shutil.which("parallel")
    assert parallel, "GNU parallel is needed: scripts/install_deps.sh installs it"
    done = subprocess.run([parallel, "--will-cite", "--halt", "now,fail=1", "-j", "2", ws.binary, "--nowait", "--complete",
                           "-i", "problem.txt", "-o", "part{}.txt", "--part", "{}/4", ":::", "1", "2", "3", "4"],
                          cwd=ws.dir, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    assert done.returncode == 0, done.stderr.decode()
    assert sorted(p.name for p in ws.dir.glob("problem_part*")) == [f"problem_part{k}of4.json" for k in range(1, 5)]
    merged = split_run(ws, "--merge", out="merged.txt")
    assert merged.returncode == 0
    single, whole = ws.last_run("single.txt"), ws.last_run("merged.txt")
    assert answer(whole) == answer(single)
    assert "分割探索の統合：4個の部分" in whole
    assert "統計と処理時間は4個の部分の合計です" in whole
    assert whole[whole.index("---- 枝刈り統計 ----") - 1] == "スレッド数：4"


def test_a_part_writes_its_file_and_reports_its_own_solutions(ws):
    ws.config()
    ws.problem()
    result = split_run(ws, "--part", "2/3")
    console = result.stdout.decode().splitlines()
    assert "分割探索：3個の部分の2番目" in console
    assert "部分ファイルを保存しました：problem_part2of3.json" in console
    saved = json.loads((ws.dir / "problem_part2of3.json").read_bytes())
    assert list(saved) == ["version", "problem", "part", "progress", "solutions", "statistics", "check"]
    assert saved["check"] == check_value(saved)
    assert saved["problem"]["search_mode"] == "complete"
    assert saved["part"] == {"index": 2, "count": 3}
    assert saved["progress"]["finished"] is True
    assert all((s["unit"] - 2) % 3 == 0 for s in saved["solutions"])
    assert f"検出解数：{len(saved['solutions'])}" in console


@pytest.mark.parametrize("args,reason", [
    (["--part", "1/2"], "--part は完全探索モード（--complete または COMPLETE_SEARCH = 1）でのみ使えます。"),
    (["--merge"], "--merge は完全探索モード（--complete または COMPLETE_SEARCH = 1）でのみ使えます。"),
    (["--complete", "--part", "0/2"], "--part の値は K/N（1 ≤ K ≤ N の整数）で指定します: '0/2'"),
    (["--complete", "--part", "3/2"], "--part の値は K/N（1 ≤ K ≤ N の整数）で指定します: '3/2'"),
    (["--complete", "--part", "2"], "--part の値は K/N（1 ≤ K ≤ N の整数）で指定します: '2'"),
    (["--complete", "--part", "a/b"], "--part の値は K/N（1 ≤ K ≤ N の整数）で指定します: 'a/b'"),
    (["--complete", "--part", "1/2", "--merge"], "--part と --merge は同時に指定できません。"),
])
def test_split_options_are_setup_failures_when_misused(ws, args, reason):
    ws.config()
    ws.problem()
    result = ws.run("--nowait", "-i", "problem.txt", "-o", "out.txt", *args)
    assert result.returncode == 1
    assert result.stdout.decode().splitlines() == [f"設定エラー {reason}"]


@pytest.fixture
def three_parts(ws):
    """The four-ply problem's parts 1 to 3 of 3, finished, beside the problem."""
    ws.config()
    ws.problem()
    for k in (1, 2, 3):
        assert split_run(ws, "--part", f"{k}/3").returncode == 0
    return ws


def check_value(document):
    """The part file's check value: FNV-1a over its members but the check, as compact JSON."""
    h = 14695981039346656037
    text = json.dumps({k: v for k, v in document.items() if k != "check"}, ensure_ascii=False, separators=(",", ":"))
    for byte in text.encode():
        h = ((h ^ byte) * 1099511628211) % (1 << 64)
    return f"{h:016x}"


def edit(path, change, signed=True):
    """Changes a part file; `signed`: as a program would have written it, with its check value
    made anew (otherwise as an editor or a damaged disk leaves it)."""
    document = json.loads(path.read_bytes())
    change(document)
    if signed:
        document["check"] = check_value(document)
    path.write_text(json.dumps(document), encoding="utf-8")


def part(ws, k, n=3):
    return ws.dir / f"problem_part{k}of{n}.json"


def other_problem_part(ws):
    edit(part(ws, 1), lambda d: d["problem"].update(target_sfen="x", limit=3))


def other_split(ws):
    assert split_run(ws, "--part", "1/2").returncode == 0


@pytest.mark.parametrize("damage,args,lines", [
    (lambda ws: part(ws, 2).unlink(), [], ["部分 2/3 の部分ファイルがありません"]),
    (lambda ws: shutil.copy(part(ws, 2), ws.dir / "copy.json"),
     ["problem_part1of3.json", "problem_part2of3.json", "copy.json", "problem_part3of3.json"],
     ["部分 2/3 の部分ファイルが重複しています: problem_part2of3.json、copy.json"]),
    (lambda ws: edit(part(ws, 3), lambda d: d["progress"].update(finished=False)), [],
     ["部分 3/3 は探索が終わっていません: problem_part3of3.json（その部分をもう一度実行して再開してください）"]),
    (other_problem_part, [],
     ["部分ファイル problem_part1of3.json はこの問題のものではありません（target_sfen 不一致、limit 不一致）"]),
    (other_split, [],
     ["部分ファイルの分割数が揃っていません: problem_part1of2.json は 2 分割、problem_part1of3.json は 3 分割、"
      "problem_part2of3.json は 3 分割、problem_part3of3.json は 3 分割"]),
    (lambda ws: [part(ws, k).unlink() for k in (1, 2, 3)], [],
     ["部分ファイルがありません: {dir}/problem_part*of*.json"]),
    (lambda ws: part(ws, 2).write_bytes(part(ws, 2).read_bytes()[:40]), [],
     ["部分ファイル problem_part2of3.json が壊れています: JSON として読めません: "]),
    (lambda ws: part(ws, 2).write_bytes(b"\x00\x01garbage"), [],
     ["部分ファイル problem_part2of3.json が壊れています: JSON として読めません: "]),
    (lambda ws: edit(part(ws, 3), lambda d: d["statistics"].update(total_nodes="many")), [],
     ['部分ファイル problem_part3of3.json が壊れています: statistics.total_nodes が 0 以上の整数ではありません: "many"']),
    (lambda ws: edit(part(ws, 1), lambda d: d.update(solutions={})), [],
     ["部分ファイル problem_part1of3.json が壊れています: solutions が配列ではありません"]),
    # Edited, or damaged into another well-formed file: the check value tells.
    (lambda ws: edit(part(ws, 1), lambda d: d["solutions"].pop(), signed=False), [],
     ["部分ファイル problem_part1of3.json が壊れています: 検査値が内容と合いません（書き換えられたか壊れています）"]),
    (lambda ws: edit(part(ws, 1), lambda d: d["progress"].update(completed_units=0), signed=False), [],
     ["部分ファイル problem_part1of3.json が壊れています: 検査値が内容と合いません（書き換えられたか壊れています）"]),
    (lambda ws: edit(part(ws, 1), lambda d: d["progress"].update(completed_units=0)), [],
     ["部分ファイル problem_part1of3.json の completed_units 0 がその部分の単位の数 1 と違います"]),
    (lambda ws: edit(part(ws, 3), lambda d: d.update(version="0.9")), [],
     ["部分ファイル problem_part3of3.json が壊れています: 別の版（0.9）の Quenlor で書かれています（この版は 1.0.1）。"
      "その部分をこの版でもう一度実行してください"]),
    (lambda ws: (part(ws, 1).unlink(), edit(part(ws, 3), lambda d: d["part"].update(index=2))), [],
     ["部分 1/3 の部分ファイルがありません",
      "部分 2/3 の部分ファイルが重複しています: problem_part2of3.json、problem_part3of3.json",
      "部分 3/3 の部分ファイルがありません"]),
    (lambda ws: (part(ws, 1).unlink(), part(ws, 2).unlink()), ["problem_part3of3.json", "nothing.json"],
     ["部分ファイル nothing.json を開けません（ファイルが存在しません）"]),
])
def test_merge_refuses_what_is_not_the_whole_search(three_parts, damage, args, lines):
    ws = three_parts
    damage(ws)
    before = ws.output()
    result = split_run(ws, "--merge", *args, out="out.txt")
    assert result.returncode == 1
    console = result.stdout.decode().splitlines()
    expected = [line.format(dir=ws.dir) for line in lines]
    expected[0] = MERGE_ERROR + expected[0]
    assert len(console) == len(expected)
    for got, want in zip(console, expected):
        assert got.startswith(want) if want.endswith(": ") else got == want
    assert ws.output() == before  # nothing merged, nothing written


def test_a_wall_clock_set_back_during_a_part_gives_no_negative_time(ws, tmp_path):
    # NTP or a resumed virtual machine steps the wall clock back two hours mid-run
    # (libfaketime, which reads its offset again every second; the monotonic clock left alone):
    # the part's time must not go negative, or the merge would refuse the part.
    preload = sorted(Path("/usr/lib").glob("*/faketime/libfaketimeMT.so.1"))
    assert preload, "libfaketime is needed: scripts/install_deps.sh installs it"
    offset = tmp_path / "offset"
    offset.write_text("+0")
    ws.config()
    ws.write("problem.txt", (BENCH / "p15_rook_kings_15.txt").read_bytes().replace(b"MAX_DEPTH = 15", b"MAX_DEPTH = 17"))
    env = dict(os.environ, LANG="C.UTF-8", LD_PRELOAD=str(preload[0]), FAKETIME_TIMESTAMP_FILE=str(offset),
               FAKETIME_CACHE_DURATION="1", FAKETIME_DONT_FAKE_MONOTONIC="1",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    child = pexpect.spawn(ws.binary, ["--nowait", "--complete", "-i", "problem.txt", "-o", "out.txt", "--part", "1/2",
                                      "--json", "result.json"],
                          cwd=str(ws.dir), timeout=120, encoding="utf-8", env=env)
    child.expect_exact("探索済")
    offset.write_text("-7200")
    time.sleep(2.5)
    child.kill(signal.SIGTERM)
    child.expect(pexpect.EOF)
    child.wait()
    assert child.exitstatus == 143
    assert json.loads(part(ws, 1, 2).read_bytes())["statistics"]["elapsed_seconds"] >= 2
    assert json.loads((ws.dir / "result.json").read_bytes())["elapsed_seconds"] >= 2


def spawn(ws, *args):
    return pexpect.spawn(ws.binary, ["--nowait", "--complete", "-i", "problem.txt", "-o", "out.txt", *args],
                         cwd=str(ws.dir), timeout=120, encoding="utf-8", env=dict(os.environ, LANG="C.UTF-8"))


@pytest.mark.slow
def test_an_interrupted_part_resumes_from_its_part_file(ws):
    ws.config()
    bench_problem(ws, "p15_tokin_raids_rook_drops_16.txt")
    assert split_run(ws, "--part", "1/2", out="whole.txt").returncode == 0
    whole = json.loads(part(ws, 1, 2).read_bytes())
    part(ws, 1, 2).unlink()

    child = spawn(ws, "--part", "1/2")
    while True:
        child.expect(r"\] (\d+)% 探索済")
        if int(child.match.group(1)) >= 15:
            break
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("再開用ファイルを保存しました：problem_part1of2.json")
    child.expect(pexpect.EOF)
    saved = json.loads(part(ws, 1, 2).read_bytes())
    assert saved["progress"]["finished"] is False
    assert 0 < saved["progress"]["completed_units"] < whole["progress"]["completed_units"]

    child = spawn(ws, "--part", "1/2")
    child.expect_exact("再開用ファイル「problem_part1of2.json」があります。検討を再開しますか？（Y/N）")
    child.sendline("y")
    child.expect_exact("再開用ファイルを使って検討を再開します。")
    child.expect_exact("部分ファイルを保存しました：problem_part1of2.json")
    child.expect(pexpect.EOF)
    resumed = json.loads(part(ws, 1, 2).read_bytes())
    assert resumed["progress"] == whole["progress"]
    assert resumed["solutions"] == whole["solutions"]
