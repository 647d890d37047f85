"""KI2 against an independent implementation (tsshogi, installed by scripts/install_test_tools.sh):
thousands of random legal games written in KI2 by the program read back to the same moves with
tsshogi, and the same games written by tsshogi read by the program to the same moves; the KI2
files --ki2-out writes read back with tsshogi to the reported solutions."""

import json
import os
import subprocess

import pytest

TOOLS = os.path.join(os.path.dirname(__file__), "..", "tools")
KI2_TOOL_JS = os.path.join(TOOLS, "ki2_tool.mjs")
GAMES = 2000


@pytest.fixture(scope="module", autouse=True)
def tsshogi_installed():
    if not os.path.exists(os.path.join(TOOLS, "node_modules", "tsshogi", "package.json")):
        pytest.fail("tsshogi is not installed: run bash scripts/install_test_tools.sh")


@pytest.fixture(scope="module")
def ki2_tool(request):
    # Built beside the program by the same build.
    path = os.path.join(os.path.dirname(os.path.abspath(request.config.getoption("--quenlor-bin"))), "ki2_tool")
    if not os.path.exists(path):
        pytest.fail(f"ki2_tool not found beside the program: {path}")
    return path


def run(command, lines):
    result = subprocess.run(command, input=("\n".join(lines) + "\n").encode(), capture_output=True, timeout=600)
    assert result.returncode == 0, result.stderr.decode()
    return [json.loads(line) for line in result.stdout.decode().splitlines()]


def position_of(sfen):
    """The SFEN without its move number, which the two write differently."""
    return sfen.rsplit(" ", 1)[0]


@pytest.fixture(scope="module")
def games_and_tsshogi(ki2_tool):
    made = subprocess.run([ki2_tool, "random", str(GAMES), "2026"], capture_output=True, timeout=600)
    assert made.returncode == 0, made.stderr.decode()
    games = [json.loads(line) for line in made.stdout.decode().splitlines()]
    assert len(games) > GAMES * 0.95
    return games, run(["node", KI2_TOOL_JS], [json.dumps(g) for g in games])


def test_the_words_that_tell_pieces_apart_are_all_exercised(games_and_tsshogi):
    games, _ = games_and_tsshogi
    text = "".join(g["record"] for g in games)
    for word in ["右", "左", "直", "上", "寄", "引", "打", "不成", "成", "同　"]:
        assert text.count(word) >= 100, word


def test_ki2_written_by_the_program_reads_back_with_tsshogi(games_and_tsshogi):
    games, tsshogi = games_and_tsshogi
    # Nothing after the moves reads as the end of a game ("まで{n}手" would be a special move "{n}手").
    wrong = [(g["record"], t) for g, t in zip(games, tsshogi)
             if t.get("read") != g["usi"] or t.get("specials") != []
             or position_of(t.get("sfen", "")) != position_of(g["sfen"])]
    assert not wrong, f"{len(wrong)} of {len(games)}: first {wrong[0]}"


def test_ki2_written_by_tsshogi_is_read_by_the_program(games_and_tsshogi, ki2_tool):
    games, tsshogi = games_and_tsshogi
    assert all(t["written"] for t in tsshogi)
    read = run([ki2_tool, "read"], [json.dumps(t["written"]) for t in tsshogi])
    wrong = [(t["written"], r) for g, t, r in zip(games, tsshogi, read)
             if r.get("usi") != g["usi"] or position_of(r.get("sfen", "")) != position_of(g["sfen"])]
    assert not wrong, f"{len(wrong)} of {len(games)}: first {wrong[0]}"


def read_ki2_file_with_tsshogi(path):
    text = path.read_bytes().decode("shift_jis")
    record = {"sfen": "", "usi": [], "record": text}
    return run(["node", KI2_TOOL_JS], [json.dumps(record)])[0]


def test_ki2_files_of_a_check_read_back_with_tsshogi(ws):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("cooked.ki2", "手合割：平手\n▲７六歩　△３四歩　▲２二角不成　△同　銀\nまで4手\n")
    result = ws.run("--nowait", "--check", "cooked.ki2", "--ki2-out", "ki2", "--json", "r.json")
    assert result.returncode == 3, result.stdout.decode()
    document = json.loads((ws.dir / "r.json").read_text())
    # The intended line (the bishop not promoting) first.
    assert document["solutions"] == [["7g7f", "3c3d", "8h2b", "3a2b"], ["7g7f", "3c3d", "8h2b+", "3a2b"]]
    for n, solution in enumerate(document["solutions"], 1):
        raw = (ws.dir / "ki2" / f"cooked_{n}.ki2").read_bytes()
        assert b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b"")
        read = read_ki2_file_with_tsshogi(ws.dir / "ki2" / f"cooked_{n}.ki2")
        assert read["read"] == solution and read["specials"] == []
        assert position_of(read["sfen"]) == position_of(document["problem"]["start_sfen"])
