"""Runs that survive: SIGTERM and SIGHUP save the state without a question and end with
128 + the signal; checkpoints written while the search runs survive a SIGKILL; --resume and
--fresh answer the resume offer beforehand; without a terminal an interrupted complete search
saves by itself."""

import json
import os
import pty
import signal
import subprocess
import time
from pathlib import Path

import pexpect
import pytest

from conftest import INI_SFEN, TARGET_4, answer

BENCH = Path(__file__).resolve().parents[2] / "bench" / "problems"
# A complete search that runs for minutes: the 15-ply benchmark problem asked in 17 plies.
LONG_COMPLETE = (BENCH / "p15_rook_kings_15.txt").read_bytes().replace(b"MAX_DEPTH = 15", b"MAX_DEPTH = 17")
# A default search that runs for hours.
LONG_DEFAULT = dict(target=INI_SFEN, max_depth="31", limit="10", margin="0")
# A complete search to its end, nine solutions, long enough to checkpoint every second.
TO_THE_END = "p15_tokin_raids_rook_drops_16.txt"
# Long enough (about 10 s on one thread) to checkpoint several times at one a second.
CHECKPOINTED = "long/r20_m36s11_s280_e0.txt"
SAVED_4 = ["7g7f", "3c3d", "8h2b", "3a2b"]
STATUS = {signal.SIGTERM: 143, signal.SIGHUP: 129, signal.SIGINT: 130}


def saving(sig):
    return f"終了シグナル（{sig.name}）を受けたため、再開用ファイルを保存して終了します。"


def ending(sig):
    return f"終了シグナル（{sig.name}）を受けたため終了します。"


def spawn(ws, *args, terminal=True):
    """The program on a pseudo-terminal; without `terminal` its standard input is /dev/null."""
    env = dict(os.environ, LANG="C.UTF-8")
    if terminal:
        return pexpect.spawn(ws.binary, list(args), cwd=str(ws.dir), timeout=120, encoding="utf-8", codec_errors="replace", env=env)
    return pexpect.spawn("/bin/sh", ["-c", 'exec "$0" "$@" </dev/null', ws.binary, *args], cwd=str(ws.dir),
                         timeout=120, encoding="utf-8", codec_errors="replace", env=env)


def finish(child):
    child.expect(pexpect.EOF)
    child.wait()
    return child.exitstatus


def after_progress(child, lines=2):
    for _ in range(lines):
        child.expect_exact("探索済")


def long_complete(ws, **settings):
    # One thread unless a case says otherwise: on all of a large machine's the search could end
    # before the signal it waits for.
    settings.setdefault("THREADS", "1")
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", **settings)
    ws.write("problem.txt", LONG_COMPLETE)


def resume_file(ws):
    return ws.dir / "problem_resume.json"


# ---- Termination signals ----

@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP])
@pytest.mark.parametrize("mode,threads", [("complete", "1"), ("complete", "2"), ("default", "1")])
def test_signal_during_the_search_saves_and_ends_with_its_status(ws, sig, mode, threads):
    if mode == "complete":
        long_complete(ws)
    else:
        ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
        ws.problem(**LONG_DEFAULT)
    args = ["--nowait", "--threads", threads] + (["--complete"] if mode == "complete" else [])
    child = spawn(ws, *args)
    after_progress(child)
    child.kill(sig)
    child.expect_exact(saving(sig))
    child.expect_exact("再開用ファイルを保存しました：problem_resume.json")
    child.expect_exact("【中断終了】")
    assert finish(child) == STATUS[sig]
    saved = json.loads(resume_file(ws).read_bytes())
    assert list(saved) == ["version", "problem", "progress", "solutions"]
    assert ("search_mode" in saved["problem"]) == (mode == "complete")
    assert ws.output().endswith(f"{saving(sig)}\n再開用ファイルを保存しました：problem_resume.json\n【中断終了】\n\n")
    assert not list(ws.dir.glob("*.tmp"))


@pytest.mark.parametrize("threads", ["3", "4", "16"])
def test_signal_on_several_threads_saves_the_fine_state_at_once(ws, threads):
    # A walker handed a unit just before the signal must give it back, not leave the save
    # waiting for it: a closed console or `docker stop` kills the process within seconds.
    long_complete(ws)
    for attempt in range(6):
        resume_file(ws).unlink(missing_ok=True)
        child = spawn(ws, "--nowait", "--complete", "--threads", threads)
        after_progress(child, 1 + attempt % 3)
        sent = time.monotonic()
        child.kill(signal.SIGTERM)
        assert finish(child) == 143
        assert time.monotonic() - sent < 2, f"attempt {attempt}"
        progress = json.loads(resume_file(ws).read_bytes())["progress"]
        assert "units_left" in progress, f"attempt {attempt}: only whole first moves saved"


def test_closed_output_pipe_does_not_end_the_run_before_its_save(ws):
    # `quenlor | tee run.log` at a terminal: Ctrl+C ends tee too, and the program's next line
    # goes to a pipe nobody reads. It must still save, as without anyone to answer its question.
    long_complete(ws)
    terminal, terminal_side = pty.openpty()
    run = subprocess.Popen([ws.binary, "--nowait", "--complete", "--threads", "1"], cwd=ws.dir, stdin=terminal_side,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=dict(os.environ, LANG="C.UTF-8"))
    os.close(terminal_side)
    try:
        # The search has begun (into a pipe, its progress line comes once in 10 s).
        seen = b""
        while "探索中…".encode() not in seen:
            chunk = os.read(run.stdout.fileno(), 4096)
            assert chunk, seen.decode(errors="replace")
            seen += chunk
        run.stdout.close()  # tee has ended
        time.sleep(0.5)     # the search goes on writing to the closed pipe meanwhile
        run.send_signal(signal.SIGINT)
        assert run.wait(timeout=60) == 130
    finally:
        os.close(terminal)
    assert json.loads(resume_file(ws).read_bytes())["problem"]["max_depth"] == 17
    assert ws.output().endswith(f"{saving(signal.SIGINT)}\n再開用ファイルを保存しました：problem_resume.json\n【中断終了】\n\n")


def test_second_signal_during_the_save_does_not_stop_it(ws):
    long_complete(ws)
    child = spawn(ws, "--nowait", "--complete", "--threads", "2")
    after_progress(child)
    child.kill(signal.SIGTERM)
    # Once the save is under way (sent together, pending signals would be taken lowest number
    # first, SIGHUP before SIGTERM).
    child.expect_exact(saving(signal.SIGTERM))
    for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
        child.kill(sig)
    child.expect_exact("【中断終了】")
    assert finish(child) == 143
    assert json.loads(resume_file(ws).read_bytes())["problem"]["max_depth"] == 17


def test_signal_at_the_save_question_saves_without_an_answer(ws):
    long_complete(ws)
    child = spawn(ws, "--nowait", "--complete")
    after_progress(child)
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.kill(signal.SIGHUP)
    child.expect_exact(saving(signal.SIGHUP))
    child.expect_exact("再開用ファイルを保存しました：problem_resume.json")
    assert finish(child) == 129
    assert resume_file(ws).exists()


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP])
def test_signal_at_the_resume_offer_ends_and_leaves_the_file_alone(ws, sig):
    long_complete(ws)
    child = spawn(ws, "--nowait", "--complete")
    after_progress(child)
    child.kill(signal.SIGTERM)
    assert finish(child) == 143
    before = resume_file(ws).read_bytes()
    child = spawn(ws, "--complete")  # with the end wait: a signal ends the run without it
    child.expect_exact("再開用ファイル「problem_resume.json」があります。検討を再開しますか？（Y/N）")
    child.kill(sig)
    child.expect_exact(ending(sig))
    assert finish(child) == STATUS[sig]
    assert resume_file(ws).read_bytes() == before
    assert "探索中…" not in child.before
    assert ws.last_run()[-1] == ending(sig)


def test_signal_during_the_report_lets_it_end(ws):
    # Black is mated at the start, so the search ends at once; at level 2 its report writes a
    # line for each of 300,000 depths, so the signal comes while it is written.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", OUTPUT_LEVEL="2")
    mated = "4k4/9/9/9/9/9/7s1/8g/8K b - 1"
    ws.problem(max_depth="300000", target=mated, extra=f"START_SFEN = {mated}\n")
    child = spawn(ws, "--nowait")
    child.expect_exact("処理時間：")
    child.kill(signal.SIGTERM)
    child.expect_exact("【終了】")
    child.expect_exact(ending(signal.SIGTERM))
    assert finish(child) == 143
    lines = ws.last_run()
    assert lines[-3].startswith("【終了】") and lines[-1] == ending(signal.SIGTERM)
    assert "299999手目での枝刈り：0" in lines
    assert not resume_file(ws).exists()


@pytest.mark.slow
@pytest.mark.parametrize("sig,threads", [(signal.SIGTERM, "1"), (signal.SIGHUP, "2")])
def test_resumed_after_a_signal_equals_the_uninterrupted_run(ws, sig, threads):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.write("problem.txt", (BENCH / TO_THE_END).read_bytes())
    assert ws.run("--nowait", "--complete").returncode == 0
    uninterrupted = answer(ws.last_run())
    child = spawn(ws, "--nowait", "--complete", "--threads", threads)
    while True:
        child.expect(r"\] (\d+)% 探索済")
        if int(child.match.group(1)) >= 15:
            break
    child.kill(sig)
    child.expect_exact(saving(sig))
    assert finish(child) == STATUS[sig]
    assert json.loads(resume_file(ws).read_bytes())["progress"]["completed_first_moves"] > 0
    result = ws.run("--nowait", "--complete", "--resume", "--threads", threads)
    assert result.returncode == 0
    assert "再開用ファイルを使って検討を再開します。" in result.stdout.decode().splitlines()
    assert answer(ws.last_run()) == uninterrupted


@pytest.mark.slow
def test_part_ended_by_a_signal_resumes_and_merges_into_the_single_run(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.write("problem.txt", (BENCH / TO_THE_END).read_bytes())
    assert ws.run("--nowait", "--complete", "-o", "single.txt").returncode == 0
    child = spawn(ws, "--nowait", "--complete", "--part", "1/2", "--threads", "2")
    while True:
        child.expect(r"\] (\d+)% 探索済")
        if int(child.match.group(1)) >= 10:
            break
    child.kill(signal.SIGTERM)
    child.expect_exact(saving(signal.SIGTERM))
    child.expect_exact("再開用ファイルを保存しました：problem_part1of2.json")
    assert finish(child) == 143
    assert json.loads((ws.dir / "problem_part1of2.json").read_bytes())["progress"]["finished"] is False
    for k in ("1", "2"):
        assert ws.run("--nowait", "--complete", "--resume", "--part", f"{k}/2").returncode == 0
    assert ws.run("--nowait", "--complete", "--merge", "-o", "merged.txt").returncode == 0
    assert answer(ws.last_run("merged.txt")) == answer(ws.last_run("single.txt"))


# ---- Without a terminal ----

def test_without_a_terminal_an_interrupted_complete_search_saves(ws):
    long_complete(ws)
    child = spawn(ws, "--nowait", "--complete", "--threads", "2", terminal=False)
    after_progress(child)
    child.kill(signal.SIGINT)
    child.expect_exact(saving(signal.SIGINT))
    child.expect_exact("再開用ファイルを保存しました：problem_resume.json")
    assert finish(child) == 130
    assert "再開用ファイルを出力しますか" not in child.before
    assert resume_file(ws).exists()


def test_without_a_terminal_the_default_search_still_asks(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(**LONG_DEFAULT)
    child = spawn(ws, "--nowait", terminal=False)
    after_progress(child)
    child.kill(signal.SIGINT)
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.expect_exact("【中断終了】")
    assert finish(child) == 0
    assert not resume_file(ws).exists()


# ---- --resume and --fresh ----

def write_saved(ws):
    document = {"version": "1.0.1",
                "problem": {"start_sfen": INI_SFEN, "target_sfen": TARGET_4, "max_depth": 4, "limit": 10,
                            "margin": 0, "fixed_pieces": []},
                "progress": {"completed_first_moves": 0}, "solutions": [SAVED_4]}
    resume_file(ws).write_text(json.dumps(document, indent=2))
    return resume_file(ws).read_bytes()


@pytest.mark.parametrize("option,with_file,line,count", [
    ("--resume", True, "再開用ファイルを使って検討を再開します。", 2),
    ("--fresh", True, "最初から検討を行います。", 2),
    ("--resume", False, None, 2),
    ("--fresh", False, None, 2),
])
def test_resume_and_fresh_answer_without_asking(ws, option, with_file, line, count):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    before = write_saved(ws) if with_file else None
    child = spawn(ws, "--nowait", option)
    assert finish(child) == 0
    console = child.before.replace("\r", "").splitlines()
    assert not any("検討を再開しますか" in text for text in console)
    if line:
        assert line in console and line in ws.last_run()
    assert f"検出解数：{count}" in console
    # The default search writes no checkpoint: the file is as it was, or still absent.
    assert (resume_file(ws).read_bytes() if resume_file(ws).exists() else None) == before


def test_resume_refuses_a_file_of_another_problem(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem(max_depth="5")
    write_saved(ws)
    result = ws.run("--nowait", "--resume")
    lines = result.stdout.decode().splitlines()
    assert lines[-3:] == ["再開用ファイルの内容が入力ファイルと一致しません。", "max_depth 不一致", "入力値エラー: "]


@pytest.mark.parametrize("args,error", [
    (["--resume", "--fresh"], "--resume と --fresh は同時に指定できません"),
    (["--fresh", "--complete", "--resume"], "--resume と --fresh は同時に指定できません"),
    (["--checkpoint", "-1"], "--checkpoint の値は 0 から 1000000000 までです: '-1'"),
    (["--checkpoint", "1000000001"], "--checkpoint の値は 0 から 1000000000 までです: '1000000001'"),
    (["--checkpoint", "ten"], "--checkpoint の値が整数ではありません: 'ten'"),
    (["--checkpoint"], "オプションに値がありません: --checkpoint"),
])
def test_option_errors(ws, args, error):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.problem()
    result = ws.run(*args)
    assert result.returncode == 2
    assert result.stdout == b""
    assert result.stderr.decode() == (
        "usage: quenlor [-h] [-i INPUT] [-o OUTPUT] [--wait] [--nowait]\n" f"quenlor: エラー: {error}\n")
    assert ws.output() is None


@pytest.mark.parametrize("value,reason", [
    ("-5", "CHECKPOINT_SECONDS の値は 0 から 1000000000 までです: '-5'"),
    ("soon", "CHECKPOINT_SECONDS の値が整数ではありません: 'soon'"),
])
def test_unreadable_checkpoint_setting_is_a_setup_failure(ws, value, reason):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", CHECKPOINT_SECONDS=value)
    ws.problem()
    result = ws.run("--nowait")
    assert result.returncode == 1
    assert result.stdout.decode() == f"設定エラー {reason}\n"


# ---- Checkpoints ----

def watch_checkpoints(child, path):
    """Reads the checkpoint file over and over while the program runs: each read must be whole
    JSON. Returns how many distinct contents were seen. The console output is drained as it
    comes, or a long search would block on a full terminal."""
    seen = set()
    while child.isalive():
        try:
            child.read_nonblocking(65536, timeout=0.01)
        except (pexpect.TIMEOUT, pexpect.EOF):
            pass
        try:
            data = path.read_bytes()
        except FileNotFoundError:
            continue
        json.loads(data)
        seen.add(data)
    return len(seen)


@pytest.mark.slow
def test_sigkill_at_any_moment_then_resume_equals_the_uninterrupted_run(ws):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", CHECKPOINT_SECONDS="1")
    ws.write("problem.txt", (BENCH / CHECKPOINTED).read_bytes())
    child = spawn(ws, "--nowait", "--complete", "--threads", "1")
    seen = watch_checkpoints(child, resume_file(ws))
    assert finish(child) == 0
    assert seen >= 2, "the search should be long enough to checkpoint twice"
    assert not resume_file(ws).exists()  # a search that ended leaves no checkpoint behind
    uninterrupted = answer(ws.last_run())

    # Each kill comes this long after the first checkpoint appears, on one and two threads.
    for delay, threads in [(0.0, "1"), (0.3, "2"), (0.7, "1"), (1.1, "2"), (1.6, "1"), (2.2, "2")]:
        resume_file(ws).unlink(missing_ok=True)
        child = spawn(ws, "--nowait", "--complete", "--threads", threads)
        while not resume_file(ws).exists() and child.isalive():
            time.sleep(0.01)
        time.sleep(delay)
        child.kill(signal.SIGKILL)
        child.expect(pexpect.EOF)
        child.wait()
        assert child.signalstatus == signal.SIGKILL or child.exitstatus == 0
        if resume_file(ws).exists():
            json.loads(resume_file(ws).read_bytes())
        resumed = ws.run("--nowait", "--complete", "--resume", "--threads", threads)
        assert resumed.returncode == 0
        assert answer(ws.last_run()) == uninterrupted, f"killed {delay} s after the first checkpoint"


def test_checkpoint_of_an_unattended_complete_search_is_its_resume_file(ws):
    long_complete(ws, CHECKPOINT_SECONDS="1")
    child = spawn(ws, "--nowait", "--complete", "--threads", "2", terminal=False)
    while not resume_file(ws).exists():
        time.sleep(0.01)
    saved = json.loads(resume_file(ws).read_bytes())
    assert list(saved) == ["version", "problem", "progress", "solutions"]
    assert saved["problem"]["search_mode"] == "complete"
    child.kill(signal.SIGKILL)
    child.expect(pexpect.EOF)
    child = spawn(ws, "--nowait", "--complete", "--resume", "--checkpoint", "0")
    child.expect_exact("再開用ファイルを使って検討を再開します。")
    after_progress(child)
    child.kill(signal.SIGTERM)
    assert finish(child) == 143


@pytest.mark.parametrize("setting,written", [({}, False), ({"CHECKPOINT_SECONDS": "1"}, True)])
def test_default_search_writes_checkpoints_only_when_asked(ws, setting, written):
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt", **setting)
    ws.problem(**LONG_DEFAULT)
    child = spawn(ws, "--nowait")
    after_progress(child)
    end = time.monotonic() + 30
    while not resume_file(ws).exists() and time.monotonic() < end and (written or time.monotonic() < end - 27):
        time.sleep(0.05)
    assert resume_file(ws).exists() == written
    if written:
        saved = json.loads(resume_file(ws).read_bytes())
        assert "search_mode" not in saved["problem"]
    # Told not to keep the state, the run removes the checkpoint it wrote.
    child.sendintr()
    child.expect_exact("再開用ファイルを出力しますか？（Y/N）")
    child.sendline("n")
    assert finish(child) == 0
    assert not resume_file(ws).exists()


def test_complete_search_progress_shows_the_time_searched(ws):
    long_complete(ws)
    child = spawn(ws, "--nowait", "--complete")
    child.expect(r"\] \d+% 探索済（検出解数：\d+）　探索時間：\d+時間\d\d分\d\d秒")
    child.kill(signal.SIGTERM)
    assert finish(child) == 143
    resume_file(ws).unlink()
    ws.problem(**LONG_DEFAULT)
    child = spawn(ws, "--nowait")
    child.expect(r"\r\[[0-9: -]+\] \d+% 探索済（検出解数：\d+）\r")  # the default search's line as it was
    child.kill(signal.SIGTERM)
    assert finish(child) == 143


def killed_with_work_done(ws):
    """Runs the long complete search on two threads until a checkpoint shows work done, kills it
    with SIGKILL and returns the resume file it left."""
    long_complete(ws, CHECKPOINT_SECONDS="1")
    child = spawn(ws, "--nowait", "--complete", "--threads", "2", terminal=False)
    deadline = time.time() + 60
    saved = None
    while time.time() < deadline:
        try:
            child.read_nonblocking(65536, timeout=0.05)
        except (pexpect.TIMEOUT, pexpect.EOF):
            pass
        try:
            saved = json.loads(resume_file(ws).read_bytes())
        except (FileNotFoundError, json.JSONDecodeError):
            continue
        if saved["progress"]["done"] >= 0.02:
            break
    child.kill(signal.SIGKILL)
    child.expect(pexpect.EOF)
    return json.loads(resume_file(ws).read_bytes())


def test_killed_search_resumes_from_the_units_left_with_its_progress(ws):
    saved = killed_with_work_done(ws)
    progress = saved["progress"]
    assert progress["format"] == 2
    assert 0 <= progress["completed_first_moves"] <= progress["begun_first_moves"]
    assert all(len(unit) >= 3 for unit in progress["units_left"])
    assert len(progress["check"]) == 16
    # The resumed run's progress counts the work already done: it does not restart at 0 %.
    child = spawn(ws, "--nowait", "--complete", "--resume", "--checkpoint", "0")
    child.expect_exact("再開用ファイルを使って検討を再開します。")
    child.expect(r"\] (\d+)% 探索済")
    assert int(child.match.group(1)) == int(progress["done"] * 100)
    child.kill(signal.SIGTERM)
    assert finish(child) == 143


def test_resume_file_with_a_unit_dropped_is_refused(ws):
    saved = killed_with_work_done(ws)
    units = saved["progress"]["units_left"]
    assert units, "a search killed inside its first moves has units left"
    saved["progress"]["units_left"] = units[1:]
    resume_file(ws).write_text(json.dumps(saved), encoding="utf-8")
    result = ws.run("--nowait", "--complete", "--resume")
    assert result.returncode == 0
    assert "入力値エラー: 再開用ファイルが壊れています（検査値が内容と合いません）\n" in result.stdout.decode()


# ---- A small disk ----

@pytest.fixture
def small_disk(tmp_path):
    """A tmpfs of 512 KB for the problem's folder: room for the state, not for the failure facts."""
    disk = tmp_path / "disk"
    disk.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", str(disk)], capture_output=True)
    if mounted.returncode != 0:
        pytest.skip("mounting a tmpfs needs root: " + mounted.stderr.decode().strip())
    yield disk
    subprocess.run(["umount", "-l", str(disk)], check=True)


def test_facts_too_large_for_the_disk_leave_no_partial_file_and_the_state_saved(ws, small_disk):
    # A failed facts write must take its partial file with it: left behind it filled the disk,
    # and every later save of the state itself failed while the run still ended as if saved.
    ws.config(OUTPUT_FILE="out.txt", CHECKPOINT_SECONDS="1")
    problem = small_disk / "problem.txt"
    problem.write_bytes(LONG_COMPLETE)
    child = spawn(ws, "--nowait", "--complete", "--threads", "1", "-i", str(problem))
    child.expect_exact("探索済")
    time.sleep(3.5)  # three checkpoints: each state fits, each facts file does not
    child.kill(signal.SIGTERM)
    child.expect_exact(saving(signal.SIGTERM))
    child.expect_exact("再開用ファイルを保存しました：problem_resume.json")
    assert finish(child) == 143
    assert not list(small_disk.glob("*.tmp"))
    saved = json.loads((small_disk / "problem_resume.json").read_bytes())
    assert "units_left" in saved["progress"]


def test_a_disk_too_full_for_the_state_is_a_failed_save(ws, small_disk):
    ws.config(OUTPUT_FILE="out.txt")
    problem = small_disk / "problem.txt"
    problem.write_bytes(LONG_COMPLETE)
    child = spawn(ws, "--nowait", "--complete", "--threads", "1", "-i", str(problem))
    after_progress(child)
    filler = os.open(small_disk / "filler", os.O_WRONLY | os.O_CREAT)  # the rest of the disk
    try:
        while os.write(filler, b"\0" * 4096):
            pass
    except OSError:
        pass
    os.close(filler)
    child.kill(signal.SIGTERM)
    child.expect_exact(saving(signal.SIGTERM))
    child.expect_exact("再開用ファイルを保存できませんでした。")
    assert finish(child) == 1
    assert not (small_disk / "problem_resume.json").exists()
    assert not list(small_disk.glob("*.tmp"))
    assert ws.output().endswith(f"{saving(signal.SIGTERM)}\n再開用ファイルを保存できませんでした。\n【中断終了】\n\n")


def test_a_problem_name_that_nearly_fills_the_name_limit_still_saves(ws):
    # 81 kanji: 243 bytes of a 255-byte limit, so "_resume.json" just fits and "….tmp" would not.
    ws.config(OUTPUT_FILE="out.txt", CHECKPOINT_SECONDS="1")
    stem = "問" * 81
    ws.write(stem + ".txt", LONG_COMPLETE)
    child = spawn(ws, "--nowait", "--complete", "--threads", "1", "-i", stem + ".txt")
    after_progress(child)
    checkpoint = ws.dir / (stem + "_resume.json")
    deadline = time.monotonic() + 30
    while not checkpoint.exists() and time.monotonic() < deadline:
        try:
            child.read_nonblocking(65536, timeout=0.1)  # drained, or a long run blocks on a full terminal
        except pexpect.TIMEOUT:
            pass
    assert checkpoint.exists(), "no checkpoint was written"
    child.kill(signal.SIGTERM)
    child.expect_exact(f"再開用ファイルを保存しました：{stem}_resume.json")
    assert finish(child) == 143
    assert "units_left" in json.loads(checkpoint.read_bytes())["progress"]
    facts = list(ws.dir.glob("*.facts"))  # its name cut to the limit
    assert len(facts) == 1 and len(facts[0].name.encode()) <= 255


def test_a_report_that_cannot_be_written_keeps_the_answer(ws, small_disk):
    # The output file's disk has one page left: the header fits, the report of nine solutions
    # does not. The answer must survive the failed report, in the --json file (its disk has
    # room) and in the state that --resume reports without searching again.
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE=str(small_disk / "out.txt"))
    ws.write("problem.txt", (BENCH / TO_THE_END).read_bytes())
    filler = os.open(small_disk / "filler", os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(filler, b"\0" * 4096):
            pass
    except OSError:
        pass
    os.ftruncate(filler, os.fstat(filler).st_size - 4096)
    os.close(filler)
    result = ws.run("--nowait", "--complete", "--threads", "2", "--json", "result.json", timeout=600)
    assert result.returncode == 1
    stderr = result.stderr.decode()
    assert "エラー: 出力ファイルに書き込めません" in stderr
    assert "報告を書けなかったため、探索の結果を残しました：problem_resume.json" in stderr
    found = json.loads((ws.dir / "result.json").read_bytes())["solutions"]
    assert len(found) == 9
    assert resume_file(ws).exists()
    again = ws.run("--nowait", "--complete", "--resume", "-o", "again.txt", "--json", "again.json", timeout=600)
    assert again.returncode == 0
    assert "再開用ファイルを使って検討を再開します。" in again.stdout.decode().splitlines()
    assert json.loads((ws.dir / "again.json").read_bytes())["solutions"] == found
    assert json.loads((ws.dir / "again.json").read_bytes())["counters"]["total_nodes"] == 0, "searched again"


def test_a_second_run_of_the_same_problem_is_told_and_ends(ws):
    # Two runs of one problem at once would write over each other's state: the second is
    # refused at start; the lock goes with the first run, however it ends.
    long_complete(ws)
    first = spawn(ws, "--nowait", "--complete", "--threads", "1")
    after_progress(first)
    second = ws.run("--nowait", "--complete", "--threads", "1", "-o", "second.txt")
    assert second.returncode == 1
    assert second.stdout.decode() == ("設定エラー ほかの Quenlor が同じ問題を検討中です（problem_resume.json を使用中）。"
                                      "その実行が終わってからもう一度実行してください。\n")
    assert "【開始】" not in (ws.output("second.txt") or "")
    # Another problem in the same folder, or a part of this one, is not held up.
    ws.write("other.txt", LONG_COMPLETE)
    other = spawn(ws, "--nowait", "--complete", "--threads", "1", "-i", "other.txt", "-o", "other_out.txt")
    after_progress(other)
    other.kill(signal.SIGTERM)
    assert finish(other) == 143
    first.kill(signal.SIGKILL)  # dies without a word: the system lets its lock go
    finish(first)
    again = spawn(ws, "--nowait", "--complete", "--threads", "1", "--resume")
    after_progress(again)
    again.kill(signal.SIGTERM)
    again.expect_exact("再開用ファイルを保存しました：problem_resume.json")
    assert finish(again) == 143
    assert not list(ws.dir.glob("*.lock"))
