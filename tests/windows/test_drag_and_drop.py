"""A record dropped on quenlor.exe in Explorer: Windows starts the program on a console window of
its own with the record's path as the only argument. The program checks the record and, since
the window closes when it ends, waits for Enter whatever the outcome; at a prompt a lone path is
the option error it always was.
Explorer's start is made by tests/windows/explorer_start.cpp (CREATE_NEW_CONSOLE)."""

import subprocess
import time

import pytest

from conftest import At

COOKED_CSA = "V2.2\nN+作者\nPI\n+\n+7776FU,T1\n-3334FU,T1\n+2726FU,T1\n-8384FU,T1\n%CHUDAN\n"
WAIT_LINE = "Enterキーで終了します。"


def still_waiting(process, seconds=20):
    """True when the process is still running after `seconds` (its output written by then)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        time.sleep(0.2)
    return True


# (arguments after the program, the record written beside it or none, the status, a line of the console)
DROPS = {
    "a cooked record": ([At("prog/作意 棋譜.csa")], COOKED_CSA, 3, "余詰があります：作意手順のほかに3通りの解があります。"),
    "a record that cannot be read": ([At("prog/作意 棋譜.csa")], "PI\n+\n+7776FU\n+3334FU\n", 1, "棋譜エラー "),
    "a record that is not there": ([At("prog/無い.kif")], None, 1, "棋譜エラー 棋譜ファイルを開けません: "),
    "an option error": (["--bogus"], None, 2, None),
}


@pytest.mark.parametrize("case", DROPS)
def test_a_program_in_a_window_of_its_own_waits_for_enter_whatever_the_outcome(pair, explorer_start, case):
    args, record, status, line = DROPS[case]
    pair.config(OUTPUT_FILE="out.txt")
    if record:
        pair.write_prog("作意 棋譜.csa", record)
    process = pair.windows.popen(*args, via=(explorer_start,), stdin=subprocess.PIPE)
    assert still_waiting(process), process.communicate()
    out, err = process.communicate(b"\n", timeout=60)
    console = out.decode("utf-8")
    assert process.returncode == status, (console, err.decode("utf-8", "replace"))
    assert console.rstrip("\n").endswith(WAIT_LINE), console
    if line:
        assert any(l.startswith(line) for l in console.split("\n")), console
    else:
        assert "エラー" in err.decode("utf-8")


def test_dropped_with_nowait_or_at_a_prompt_nothing_waits(pair, explorer_start):
    pair.config(OUTPUT_FILE="out.txt")
    # --nowait is kept in a window of its own; at a prompt (no window of its own, on both systems)
    # a lone path is what an argument that is no option always was, an option error, and it ends
    # the run at once, though nobody has closed its input.
    runs = [(pair.windows.popen("--nowait", "--check", At("prog/無い.kif"), via=(explorer_start,), stdin=subprocess.PIPE), 1),
            (pair.windows.popen(At("prog/無い.kif"), stdin=subprocess.PIPE), 2),
            (pair.linux.popen(At("prog/無い.kif"), stdin=subprocess.PIPE), 2)]
    for process, status in runs:
        process.wait(timeout=60)
        out = process.stdout.read().decode("utf-8")
        err = process.stderr.read().decode("utf-8")
        assert process.returncode == status and WAIT_LINE not in out, out
        if status == 2:
            assert "オプションではない引数は指定できません" in err, err
        process.stdin.close()
