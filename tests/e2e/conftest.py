"""End-to-end harness: each test gets its own directory holding the built binary (a hard link
where the file system allows one, else a copy: hundreds of tests each copying a binary of tens of
megabytes filled the disk) and its config.txt, since the program reads its settings beside itself. Files are written in code
page 932, a superset of Shift_JIS, so that a test can plant its extension characters."""

import os
import shutil
import subprocess

import pytest

INI_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
# Four plies from the initial position: 7g7f 3c3d 8h2b+ 3a2b.
TARGET_4 = "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5"


def pytest_configure(config):
    config.addinivalue_line("markers", "slow: runs benchmark problems whole (seconds each; run in the release build)")


def pytest_addoption(parser):
    parser.addoption("--quenlor-bin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "quenlor"))


class Workspace:
    """A program directory: the binary, config.txt, problem files, the output file."""

    def __init__(self, root, binary):
        self.dir = root / "prog"
        self.dir.mkdir()
        self.binary = str(self.dir / "quenlor")
        try:
            os.link(binary, self.binary)
        except OSError:
            shutil.copy(binary, self.binary)

    def write(self, name, text, encoding="cp932"):
        path = self.dir / name
        path.write_bytes(text.encode(encoding) if isinstance(text, str) else text)
        return path

    def config(self, **settings):
        text = "".join(f"{key} = {value}\n" for key, value in settings.items())
        return self.write("config.txt", text)

    def problem(self, name="problem.txt", target=TARGET_4, max_depth="4", limit="10", margin="0", extra=""):
        lines = [f"TARGET_SFEN = {target}", f"MAX_DEPTH = {max_depth}", f"LIMIT = {limit}", f"MARGIN = {margin}"]
        return self.write(name, "\n".join(lines) + "\n" + extra)

    def run(self, *args, stdin=None, cwd=None, timeout=60):
        """Runs the program; `stdin` is the bytes it reads (none: end of input at once)."""
        feed = {"input": stdin} if stdin is not None else {"stdin": subprocess.DEVNULL}
        return subprocess.run([self.binary, *args], capture_output=True, cwd=cwd or self.dir, timeout=timeout,
                              env=dict(os.environ, LANG="C.UTF-8"), **feed)

    def output(self, name="out.txt"):
        path = self.dir / name
        return path.read_text(encoding="utf-8") if path.exists() else None

    def last_run(self, name="out.txt"):
        """The output file's lines written by the last run: the file grows run by run."""
        lines = (self.output(name) or "").splitlines()
        starts = [i for i, line in enumerate(lines) if line.startswith("【開始】")]
        return lines[starts[-1]:] if starts else lines


def answer(file_lines):
    """What two runs of one problem must agree on: the count, the verdict and the solutions of a report."""
    count = next(i for i, line in enumerate(file_lines) if line.startswith("検出解数："))
    end = next(i for i, line in enumerate(file_lines) if line.startswith("【終了】"))
    solutions = [line for line in file_lines[count + 2:end] if line.startswith("=== 解") or line[:4].strip().isdigit()]
    return file_lines[count:count + 2] + solutions


@pytest.fixture
def ws(tmp_path, request):
    binary = os.path.abspath(request.config.getoption("--quenlor-bin"))
    if not os.path.exists(binary):
        pytest.fail(f"built binary not found: {binary}")
    return Workspace(tmp_path, binary)
