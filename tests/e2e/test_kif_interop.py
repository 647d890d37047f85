"""KIF against an independent implementation (tsshogi, installed by scripts/install_test_tools.sh):
records it writes are checked to the same moves, and the KIF files --kif-out writes read back
with it to the same solutions."""

import json
import os
import subprocess

import pytest

TOOLS = os.path.join(os.path.dirname(__file__), "..", "tools")
KIF_TOOL = os.path.join(TOOLS, "kif_tool.mjs")


@pytest.fixture(scope="module", autouse=True)
def tsshogi_installed():
    if not os.path.exists(os.path.join(TOOLS, "node_modules", "tsshogi", "package.json")):
        pytest.fail("tsshogi is not installed: run bash scripts/install_test_tools.sh")


def kif_tool(*args):
    result = subprocess.run(["node", KIF_TOOL, *args], capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr.decode()
    return result.stdout.decode()


def read_with_tsshogi(path):
    return json.loads(kif_tool("read", str(path)))


# (start SFEN, moves): the initial position with a declined promotion, a same-square capture and
# drops; a handicap, whose upper player moves first; a middle game with hands, white to move.
RECORDS = [
    ("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "7g7f 3c3d 8h2b 3a2b B*4e 5a4b"),
    ("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "7g7f 3c3d 8h2b+ 3a2b"),
    ("lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", "5a5b 7g7f 5b5a"),
    ("1n3ks1l/+S5gb1/5pnpp/p3p2s1/3p5/4PPGPP/P5S2/3K4R/LN1G3NL w RBGL4P3p 1", "P*7e 1f1e 1c1d 1e1d"),
]


@pytest.mark.parametrize("start,moves", RECORDS, ids=[f"record{n}" for n in range(len(RECORDS))])
def test_records_written_by_tsshogi_are_read_to_the_same_moves(ws, start, moves):
    ws.config(OUTPUT_FILE="out.txt")
    kif_tool("write", str(ws.dir / "r.kifu"), f"position sfen {start} moves {moves}")
    result = ws.run("--nowait", "--check", "r.kifu", "--json", "r.json", timeout=300)
    assert result.returncode in (0, 3), result.stdout.decode()
    document = json.loads((ws.dir / "r.json").read_text())
    assert document["problem"]["start_sfen"] == start
    assert document["check"]["intended"] == moves.split()
    assert moves.split() in document["solutions"] or document["verdict"] == "limit"


def test_kif_files_of_a_check_read_back_with_tsshogi(ws):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("cooked.usi", "position startpos moves 7g7f 3c3d 8h2b 3a2b\n")
    result = ws.run("--nowait", "--check", "cooked.usi", "--kif-out", "kif", "--json", "r.json")
    assert result.returncode == 3
    document = json.loads((ws.dir / "r.json").read_text())
    assert len(document["solutions"]) == 2
    for n, solution in enumerate(document["solutions"], 1):
        read = read_with_tsshogi(ws.dir / "kif" / f"cooked_{n}.kif")
        assert read == {"sfen": document["problem"]["start_sfen"], "moves": solution}


def test_kif_files_from_a_position_read_back_with_tsshogi(ws):
    # A start other than the initial position: the file carries its diagram.
    start = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1"
    ws.config(INPUT_FILE="problem.txt", OUTPUT_FILE="out.txt")
    ws.write("problem.txt", f"START_SFEN = {start}\nTARGET_SFEN = "
             "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5\n"
             "MAX_DEPTH = 2\nLIMIT = 10\nMARGIN = 0\n")
    result = ws.run("--nowait", "--complete", "--kif-out", "kif", "--json", "r.json")
    assert result.returncode == 0
    document = json.loads((ws.dir / "r.json").read_text())
    assert document["solutions"] == [["8h2b", "3a2b"], ["8h2b+", "3a2b"]]
    for n, solution in enumerate(document["solutions"], 1):
        assert read_with_tsshogi(ws.dir / "kif" / f"problem_{n}.kif") == {"sfen": start, "moves": solution}


def tree_with_tsshogi(path):
    return json.loads(kif_tool("tree", str(path)))


# A check with cooks parting at ply 2 and at ply 1, and one of those parting again at ply 2:
# branches of the main line and of a branch. --limit 2 lists the first cook only.
@pytest.mark.parametrize("limit", ["10", "2"])
def test_tree_kif_of_a_check_holds_every_cook_as_a_branch(ws, limit):
    ws.config(OUTPUT_FILE="out.txt")
    ws.write("cooked.usi", "position startpos moves 7g7f 3c3d 2g2f 8c8d\n")
    result = ws.run("--nowait", "--check", "cooked.usi", "--limit", limit, "--kif-out", "kif", "--json", "r.json")
    assert result.returncode == 3, result.stdout.decode()
    document = json.loads((ws.dir / "r.json").read_text())
    tree_path = ws.dir / "kif" / "cooked_tree.kif"
    raw = tree_path.read_bytes()
    assert b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b"")
    tree = tree_with_tsshogi(tree_path)
    # The intended line is the main line; every line of the tree is a listed solution, once.
    assert tree["lines"][0] == document["check"]["intended"]
    assert sorted(tree["lines"]) == sorted(document["solutions"]) and tree["specials"] == []
    assert tree["sfen"] == document["problem"]["start_sfen"]
    # Each branch starts at its cook's departure ply.
    text = raw.decode("cp932")
    departures = sorted({cook["departure_ply"] for cook in document["check"]["cooks"]})
    assert sorted({int(line[3:-1]) for line in text.split("\r\n") if line.startswith("変化：")}) == departures
    # Checked again, the tree file gives its main line, the branches left out and said so.
    again = ws.run("--nowait", "--check", "kif/cooked_tree.kif", "--json", "again.json")
    assert again.returncode == 3
    assert "棋譜の変化手順は読まず、本譜だけを検討します。\n" in again.stdout.decode()
    assert json.loads((ws.dir / "again.json").read_text())["check"]["intended"] == document["check"]["intended"]
