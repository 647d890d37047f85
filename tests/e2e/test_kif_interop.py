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
