"""The end wait and the interrupt key, driven on a pseudo-terminal."""

import os
import signal

import pexpect

from conftest import TARGET_4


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
