"""A search that descends far deeper than memory allows: its stack stops at a share of the
memory the process can take, and the search ends as an interruption, with the save offer."""

import json
import re
import resource
import subprocess

import pytest

from conftest import TARGET_4

LIMIT_BYTES = 500 << 20  # address space for the whole process: the stack's cap follows it


def under_limit():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT_BYTES, resource.RLIM_INFINITY))


def run_limited(ws, *args, stdin=b""):
    return subprocess.run([ws.binary, *args], input=stdin, capture_output=True, cwd=ws.dir, timeout=120,
                          preexec_fn=under_limit, env={"LANG": "C.UTF-8"})


def test_a_huge_depth_stops_at_the_stack_cap_and_offers_the_save(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", TT_MEMORY_MB="1")
    ws.problem(target=TARGET_4, max_depth="1000000000")
    if run_limited(ws, "--help").returncode != 0:
        pytest.skip("this build cannot run under an address-space limit (sanitizers reserve terabytes)")

    result = run_limited(ws, "--nowait", stdin=b"y\n")
    assert result.returncode == 0, result.stderr.decode()
    lines = result.stdout.decode().splitlines()
    stop = [line for line in lines if "探索スタック" in line]
    assert len(stop) == 1
    found = re.fullmatch(r"探索の深さが([\d,]+)手に達し、探索スタックがメモリの上限（([\d,]+) MB）を超えるため探索を中断しました。",
                         stop[0])
    assert found, stop[0]
    depth, cap_mb = (int(g.replace(",", "")) for g in found.groups())
    assert 1000 < depth < 1000000000 and 0 < cap_mb < LIMIT_BYTES >> 20
    assert lines[-2:] == ["再開用ファイルを保存しました：problem_resume.json", "【中断終了】"]

    saved = json.loads((ws.dir / "problem_resume.json").read_text(encoding="utf-8"))
    assert saved["problem"]["max_depth"] == 1000000000
    assert saved["progress"]["completed_first_moves"] == 0 and saved["solutions"] == []
    text = ws.output()
    assert stop[0] + "\n" in text and text.endswith("【中断終了】\n\n")
