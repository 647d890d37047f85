"""The end wait and the interrupt key, driven on a pseudo-terminal."""

import json
import os
import pathlib
import re
import signal
import time

import pexpect
import pytest

from conftest import INI_SFEN, TARGET_4


def spawn(ws, *args):
    return pexpect.spawn(ws.binary, list(args), cwd=str(ws.dir), timeout=20, encoding="utf-8",
                         env=dict(os.environ, LANG="C.UTF-8"))


def ready(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()


def test_end_wait_waits_for_enter(ws):
    ready(ws)
    child = spawn(ws, "--wait")
    child.expect_exact("Enterキーで終了します。")
    assert child.isalive()
    child.sendline("")
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0


def test_end_of_input_ends_the_wait(ws):
    ready(ws)
    result = ws.run()
    assert result.returncode == 0
    assert result.stdout.decode().endswith("Enterキーで終了します。\n")


def test_nowait_wins_over_wait(ws):
    ready(ws)
    for args in (["--nowait"], ["--wait", "--nowait"], ["--nowait", "--wait"]):
        result = ws.run(*args)
        assert result.returncode == 0
        assert "Enterキーで終了します。" not in result.stdout.decode()


# Each scenario sets the workspace up, spawns the program (with the end wait) and presses the
# interrupt key at one place inside the run frame; the frame must end there.
def interrupt_at_resume_prompt(ws):
    ready(ws)
    resume = {"version": "1.0.1", "problem": {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 4,
                                              "limit": 10, "margin": 0, "fixed_pieces": []}}
    (ws.dir / "problem_resume.json").write_text(json.dumps(resume), encoding="utf-8")
    child = spawn(ws)
    child.expect_exact("検討を再開しますか？（Y/N）")
    child.sendintr()
    return child


def interrupt_at_save_prompt(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(target=INI_SFEN, max_depth="31")
    child = spawn(ws)
    child.expect_exact("探索済")
    child.expect_exact("探索済")
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendintr()
    return child


def wait_for(condition):
    for _ in range(1000):
        if condition():
            return
        time.sleep(0.01)
    pytest.fail("the program never reached the expected state")


def proc_status(pid):
    return (pathlib.Path("/proc") / str(pid) / "status").read_text()


def is_stopped(pid):
    return re.search(r"^State:\s+T", proc_status(pid), flags=re.M) is not None


def interrupt_pending(pid):
    masks = re.findall(r"^(?:SigPnd|ShdPnd):\s+([0-9a-f]+)", proc_status(pid), flags=re.M)
    return any(int(mask, 16) & (1 << (signal.SIGINT - 1)) for mask in masks)


def interrupt_in_preparation(ws):
    # A debug line of many moves keeps the search in its preparation (the keys along the line)
    # for a while. The program is stopped as soon as the search is announced: until it prints
    # the debug path's length it is still preparing, and the key press is made to land there
    # (pressed while it stands, taken when it goes on). A program that got past it is tried
    # again. The line's first move is pruned at once, so its cycle is never searched.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    line = ["1g1f", "1c1d"] + ["5i4h", "5a4b", "4h5i", "4b5a"] * 25000
    ws.problem(extra="DEBUG_SOL_START\n" + "\n".join(line) + "\nDEBUG_SOL_END\n")
    for _ in range(5):
        child = spawn(ws)
        child.expect_exact("探索中…")
        os.kill(child.pid, signal.SIGSTOP)
        wait_for(lambda: is_stopped(child.pid))
        if child.expect([pexpect.TIMEOUT, "h_solの長さ"], timeout=0.2) == 1:
            child.terminate(force=True)
            continue
        child.sendintr()
        wait_for(lambda: interrupt_pending(child.pid))
        os.kill(child.pid, signal.SIGCONT)
        return child
    pytest.fail("the program never stood in the search's preparation")


def interrupt_in_report(ws):
    # Black is mated at the start, so the search ends at once; at level 2 the report then writes
    # one statistics line per ply of a huge depth.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", OUTPUT_LEVEL="2")
    start = "4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1"
    ws.problem(target=start, max_depth="1000000000", extra=f"START_SFEN = {start}\n")
    child = spawn(ws)
    child.expect_exact("処理時間：")
    child.sendintr()
    return child


@pytest.mark.parametrize("scenario", [interrupt_at_resume_prompt, interrupt_at_save_prompt, interrupt_in_preparation,
                                      interrupt_in_report])
def test_end_wait_follows_an_interrupt_inside_the_frame(ws, scenario):
    child = scenario(ws)
    child.expect_exact("Enterキーで終了します。")
    # Still waiting for its line half a second later.
    assert child.expect([pexpect.TIMEOUT, pexpect.EOF], timeout=0.5) == 0
    assert child.isalive()
    child.sendline("")
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0
    # The frame ended where the key was pressed: no report, no save, no end line.
    text = ws.output()
    assert "【終了】" not in text and "【中断終了】" not in text and "再開用ファイルを保存しました" not in text


def test_interrupt_at_the_end_wait_ends_the_process(ws):
    ready(ws)
    child = spawn(ws)
    child.expect_exact("Enterキーで終了します。")
    child.sendintr()
    child.expect(pexpect.EOF)
    child.close()
    assert child.signalstatus == signal.SIGINT


def test_interrupt_during_setup_ends_the_process_at_once(ws):
    # A FIFO as the problem file holds the program in setup until we interrupt it.
    ws.config(INPUT_FILE="problem.fifo", OUTPUT_FILE="out.txt")
    os.mkfifo(ws.dir / "problem.fifo")
    child = spawn(ws)
    child.expect(pexpect.TIMEOUT, timeout=1)
    child.sendintr()
    child.expect(pexpect.EOF)
    child.close()
    assert child.signalstatus == signal.SIGINT
    assert ws.output() == ""


def test_fatal_fault_prints_the_call_stack(ws):
    ready(ws)
    child = spawn(ws)
    child.expect_exact("Enterキーで終了します。")
    os.kill(child.pid, signal.SIGSEGV)
    child.expect_exact("Stack trace")
    child.expect(pexpect.EOF)
    child.close()
    assert child.signalstatus == signal.SIGSEGV


def test_huge_depth_allocates_nothing_up_front(ws):
    # Black is mated at the start, so the search ends at once whatever the depth.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    start = "4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1"
    ws.problem(target=start, max_depth="1000000000", extra=f"START_SFEN = {start}\n")
    result = ws.run("--nowait")
    assert result.returncode == 0
    assert "検出解数：0" in result.stdout.decode().splitlines()
    assert "総ノード数  ：0" in ws.output()
