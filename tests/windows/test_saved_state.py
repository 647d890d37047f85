"""A search's saved state crosses systems: the state one program saved mid-search is resumed by
both, which must then do the same and end with the uninterrupted answer. And Ctrl+C under Wine,
through tests/windows/ctrl_c_sender.cpp (Wine delivers no Ctrl+Break at all)."""

import json
import signal
import subprocess
import time

import pytest

from conftest import Side, bench_problem, differences, snapshot

# About 2 to 4 s on one thread to its LIMIT: time for checkpoints a second apart.
PROBLEM = bench_problem("p18_random_opening_18.txt")
SETTINGS = "OUTPUT_LEVEL = 2\nTT_MEMORY_MB = 64\nOUTPUT_FILE = out.txt\nTHREADS = 1\n"
SEARCH = ("--nowait", "--complete", "-i", "problem.txt")
STATE_FILES = ("problem_resume.json", "problem_resume.facts")


def prepared(side):
    side.write(f"{side.dir.name}/config.txt", SETTINGS)
    side.write(f"{side.dir.name}/problem.txt", PROBLEM)
    return side


def answer(side, name="result.json"):
    document = json.loads((side.dir / name).read_text(encoding="utf-8"))
    return document["solutions"], document["verdict"]


@pytest.fixture(scope="module")
def uninterrupted(tmp_path_factory, programs, wine_env):
    side = prepared(Side(tmp_path_factory.mktemp("whole"), programs[1], False, wine_env, "prog"))
    done = side.run(*SEARCH, "--json", "result.json")
    assert done.returncode == 0, done.stdout.decode()
    return answer(side)


def search_until_checkpointed(side, via=(), stdin=subprocess.DEVNULL):
    """Starts the search with a checkpoint a second and returns once the first one is written."""
    process = side.popen(*SEARCH, "--checkpoint", "1", via=via, stdin=stdin)
    deadline = time.monotonic() + 120
    while not (side.dir / STATE_FILES[0]).exists():
        if process.poll() is not None or time.monotonic() > deadline:
            out, err = process.communicate()
            pytest.fail(f"no checkpoint, status {process.returncode}:\n{out.decode()}\n{err.decode()}")
        time.sleep(0.02)
    return process


@pytest.mark.parametrize("saver,stop", [("linux", signal.SIGTERM), ("windows", signal.SIGKILL)],
                         ids=["Linux save on SIGTERM", "Windows checkpoint, then SIGKILL"])
def test_state_saved_by_one_system_is_resumed_alike_by_both(tmp_path, programs, wine_env, make_pair, uninterrupted,
                                                            saver, stop):
    windows = saver == "windows"
    side = prepared(Side(tmp_path / "saver", programs[0 if windows else 1], windows, wine_env, "prog"))
    process = search_until_checkpointed(side)
    process.send_signal(stop)
    out, _ = process.communicate(timeout=120)
    assert process.returncode == (-stop if stop == signal.SIGKILL else 128 + stop), out.decode()
    saved = (side.dir / STATE_FILES[0]).read_bytes()
    assert saved == json.dumps(json.loads(saved), ensure_ascii=False, indent=2).encode()  # the layout of both systems
    pair = make_pair()
    for folder in pair.sides:
        prepared(folder)
    for name in STATE_FILES:
        if (side.dir / name).exists():
            pair.write_prog(name, (side.dir / name).read_bytes())
    linux, _ = pair.compare(*SEARCH, "--resume", "--json", "result.json", masks=("progress",))
    assert linux.returncode == 0 and "再開用ファイルを使って検討を再開します。" in linux.stdout.decode()
    assert answer(pair.windows) == uninterrupted


@pytest.mark.parametrize("stdin", ["nul", "pipe"])
def test_ctrl_c_in_a_complete_search_saves_the_state(make_pair, ctrl_c_sender, uninterrupted, stdin):
    # Without a terminal (NUL or a pipe on standard input) Ctrl+C saves without asking, as
    # SIGINT does on Linux with /dev/null, and the run ends with status 130.
    pair = make_pair()
    for side in pair.sides:
        prepared(side)
    linux = search_until_checkpointed(pair.linux)
    linux.send_signal(signal.SIGINT)
    windows = search_until_checkpointed(pair.windows, via=(ctrl_c_sender, stdin), stdin=subprocess.PIPE)
    windows.stdin.write(b"\n")
    windows.stdin.flush()
    results = [subprocess.CompletedProcess(p.args, 0, *p.communicate(timeout=120)) for p in (linux, windows)]
    for result, process in zip(results, (linux, windows)):
        result.returncode = process.returncode
    # The state saved depends on the instant of the interrupt: everything else must be the same.
    views = [snapshot(side, result, masks=("interrupted",)) for side, result in zip(pair.sides, results)]
    for view in views:
        for name in STATE_FILES:
            view.pop(f"file prog/{name}", None)
    found = differences(*views)
    assert not found, "the Windows program differs from the Linux one:\n" + "\n\n".join(found)
    assert results[0].returncode == 130
    for side in pair.sides:
        assert (side.dir / STATE_FILES[0]).exists()
    done = pair.windows.run(*SEARCH, "--resume", "--json", "result.json")
    assert done.returncode == 0 and answer(pair.windows) == uninterrupted
