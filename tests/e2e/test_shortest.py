"""--shortest: after the verdict of a check or a complete search, the least number of plies in
which the target can be reached with the same side to move, on the console, in the output file
and in the JSON."""

import json

import pytest

# (arguments, problem file's MAX_DEPTH or none for a check, the console line, JSON's shortest)
CASES = [
    ("a cooked check", ["--check-line", "76歩 34歩 26歩 84歩"], None,
     "最短手数：4手（指定手数と同じです。より短い手順はありません）", 4),
    ("a check with a detour", ["--check-line", "76歩 34歩 26歩 84歩 25歩 85歩 68玉 42玉 58玉 52玉", "--limit", "2"], None,
     "最短手数：8手（指定手数10手より2手短い手順があります）", 8),
    ("a complete search with spare moves", ["--complete", "-i", "problem.txt"], "6",
     "最短手数：4手（指定手数6手より2手短い手順があります）", 4),
    ("a complete search with no solution", ["--complete", "-i", "problem.txt"], "2",
     "最短手数：なし（2手までに指定局面に着く手順はありません）", None),
]


@pytest.mark.parametrize("args,max_depth,line,shortest", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_shortest_length(ws, args, max_depth, line, shortest):
    ws.config(OUTPUT_FILE="out.txt", THREADS="2")
    if max_depth:
        ws.problem(max_depth=max_depth)
    result = ws.run("--nowait", *args, "--shortest", "--json", "r.json", timeout=300)
    console = result.stdout.decode()
    assert result.returncode in (0, 3), console
    lines = console.split("\n")
    assert line in lines, console
    # After the verdict, before the time; the same line in the output file.
    assert lines.index(line) > max(i for i, l in enumerate(lines) if l.startswith(("完全探索", "解数上限", "余詰", "作意手順が")))
    assert line + "\n" in ws.output()
    assert json.loads((ws.dir / "r.json").read_text())["shortest"] == shortest


def test_without_shortest_nothing_changes(ws):
    ws.config(OUTPUT_FILE="out.txt")
    result = ws.run("--nowait", "--check-line", "76歩 34歩 26歩 84歩", "--json", "r.json")
    assert "最短手数" not in result.stdout.decode() and "最短手数" not in ws.output()
    assert "shortest" not in json.loads((ws.dir / "r.json").read_text())


@pytest.mark.parametrize("args,error", [
    (["--shortest"], "--shortest は --check、--check-line か --complete と一緒に指定します。"),
    (["--shortest", "--complete", "--part", "1/2"], "--shortest と --part は同時に指定できません。"),
    (["--shortest", "--complete", "--merge"], "--shortest と --merge は同時に指定できません。"),
])
def test_shortest_option_errors(ws, args, error):
    ws.config(OUTPUT_FILE="out.txt")
    result = ws.run(*args)
    assert result.returncode == 2
    assert result.stderr.decode().endswith(f"quenlor: エラー: {error}\n")
