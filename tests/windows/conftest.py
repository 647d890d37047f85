"""The Windows program against the Linux one: each case runs the same inputs through quenlor.exe
under Wine and through the Linux binary, each in a folder tree of the same layout (its own copy
of the program and config.txt in the program folder, since the program reads its settings
beside itself), and compares the exit status, both streams and every file either one wrote.
Only what must differ is masked: dates and times, elapsed times, the machine's figures, and
the spelling of the case's own folder (Z:\\...\\ under Wine, where Wine maps / to drive Z:).

Wine runs in a prefix of its own made once per session, with a persistent wineserver that the
session stops at its end. Programs are driven through pipes: there is no terminal."""

import difflib
import hashlib
import json
import os
import re
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BENCH = ROOT / "bench" / "problems"
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
CROSS_CXX = "x86_64-w64-mingw32-g++-posix"

INI_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"
# Four plies from the initial position: 7g7f 3c3d 8h2b+ 3a2b.
TARGET_4 = "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5"

# The Windows locale the program meets: Japanese Windows, whose legacy code page is 932. The
# cases about Japanese names also run under code page 1252, where such names have no narrow form.
JAPANESE = "ja_JP.UTF-8"
WESTERN = "en_US.UTF-8"


def pytest_addoption(parser):
    parser.addoption("--quenlor-exe", default=str(ROOT / "build-windows" / "quenlor.exe"),
                     help="the Windows program, run under Wine")
    parser.addoption("--quenlor-bin", default=str(ROOT / "build" / "quenlor"), help="the Linux program")


def _binary(config, option):
    path = Path(config.getoption(option)).resolve()
    if not path.is_file():
        pytest.fail(f"{option}: no program at {path}")
    return path


@pytest.fixture(scope="session")
def wine_env(tmp_path_factory):
    """The environment of every Wine process: a fresh prefix and its wineserver, kept running
    for the session (each start then costs well under a second) and stopped at its end."""
    if not os.access(WINE, os.X_OK):
        pytest.fail(f"{WINE} missing: apt-get install wine64")
    base = tmp_path_factory.mktemp("wine")
    prefix = base / "prefix"
    # Wine takes the Windows code page from the locale's name but reads the Linux side's text
    # (the command line, file names) in the locale's character set, and a locale that the
    # system lacks leaves it 7-bit ASCII: the two locales are built for Wine alone.
    locales = base / "locale"
    locales.mkdir()
    for name in (JAPANESE, WESTERN):
        language = name.split(".")[0]
        built = subprocess.run(["localedef", "-i", language, "-c", "-f", "UTF-8", str(locales / name)],
                               capture_output=True, timeout=120)
        if not (locales / name).is_dir():
            pytest.fail(f"localedef {language}: {built.stderr.decode(errors='replace')} (apt-get install locales)")
    # No Mono or Gecko installer: the prefix is made without them, and without a display.
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               LOCPATH=str(locales), LANG=JAPANESE, LC_ALL=JAPANESE)
    env.pop("DISPLAY", None)

    def wine(*command):
        # Wine's own background processes (services, the desktop) live on after the command and
        # keep the standard streams they were started with: never the pipes of a case.
        with open(base / "setup.log", "ab") as log:
            done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log, timeout=300)
        assert done.returncode == 0, f"{command}: status {done.returncode}\n" + (base / "setup.log").read_text(
            errors="replace")

    wine(WINE, "wineboot", "--init")
    wine(WINESERVER, "-w")  # the prefix's first boot goes on after wineboot returns
    wine(WINESERVER, "-p")
    wine(WINE, "cmd", "/c", "exit")
    yield env
    subprocess.run([WINESERVER, "-k"], env=env, stdin=subprocess.DEVNULL, timeout=60)
    subprocess.run([WINESERVER, "-w"], env=env, stdin=subprocess.DEVNULL, timeout=60)


@dataclass(frozen=True)
class At:
    """A path below the case's folder, passed to each program as an absolute path in its system's spelling."""
    relative: str


@dataclass(frozen=True)
class Rel:
    """A path relative to the program folder, with its system's separators."""
    relative: str


class Side:
    """One system's folder tree for a case: `root` holds everything the case reads or writes,
    `dir` is the program folder below it (the binary and config.txt)."""

    def __init__(self, root, binary, windows, wine_env, program_folder):
        self.windows = windows
        self.root = root
        self.dir = root / program_folder
        self.dir.mkdir(parents=True)
        self.binary = self.dir / ("quenlor.exe" if windows else "quenlor")
        try:
            os.link(binary, self.binary)  # the same file as a copy would be, without 50 MB written per case
        except OSError:
            shutil.copy(binary, self.binary)
        self.env = dict(wine_env) if windows else dict(os.environ, LANG="C.UTF-8")
        self.native_root = self.native(root)

    def native(self, path):
        """An absolute Linux path as this side's program spells it."""
        return "Z:" + str(path).replace("/", "\\") if self.windows else str(path)

    def arg(self, a):
        if isinstance(a, At):
            return self.native(self.root / a.relative)
        if isinstance(a, Rel):
            return a.relative.replace("/", "\\") if self.windows else a.relative
        return a

    def command(self, args, via=()):
        """`via`: Windows programs that start this one (under Wine the first is run by Wine)."""
        args = [self.arg(a) for a in args]
        return [WINE, *map(str, via), str(self.binary), *args] if self.windows else [str(self.binary), *args]

    def run(self, *args, stdin=None, cwd=None, lang=None, timeout=180):
        feed = {"input": stdin} if stdin is not None else {"stdin": subprocess.DEVNULL}
        env = self.env if lang is None or not self.windows else dict(self.env, LANG=lang, LC_ALL=lang)
        return subprocess.run(self.command(args), capture_output=True, cwd=cwd or self.dir, env=env, timeout=timeout,
                              **feed)

    def popen(self, *args, via=(), stdin=subprocess.DEVNULL):
        return subprocess.Popen(self.command(args, via), cwd=self.dir, env=self.env, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def write(self, relative, data, encoding="cp932"):
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data.encode(encoding) if isinstance(data, str) else data)
        return path

    def files(self):
        """Every file below the root but the program, by its path relative to the root."""
        return {p.relative_to(self.root).as_posix(): p.read_bytes() for p in sorted(self.root.rglob("*"))
                if p.is_file() and p != self.binary}


def problem_text(target=TARGET_4, max_depth="4", limit="10", margin="0", extra=""):
    return f"TARGET_SFEN = {target}\nMAX_DEPTH = {max_depth}\nLIMIT = {limit}\nMARGIN = {margin}\n" + extra


def bench_problem(name, limit=None):
    text = (BENCH / name).read_bytes()
    if limit is not None:
        text = re.sub(rb"(?m)^LIMIT = \d+", b"LIMIT = %d" % limit, text)
    return text


class Pair:
    """The case's two sides; what is written is written into both."""

    def __init__(self, base, exe, binary, wine_env, program_folder):
        self.folder = program_folder
        self.linux = Side(base / "linux", binary, False, wine_env, program_folder)
        self.windows = Side(base / "windows", exe, True, wine_env, program_folder)
        self.sides = (self.linux, self.windows)

    def write(self, relative, data, encoding="cp932"):
        for side in self.sides:
            side.write(relative, data, encoding)

    def write_prog(self, name, data, encoding="cp932"):
        self.write(f"{self.folder}/{name}", data, encoding)

    def config(self, **settings):
        # One thread unless a case asks for more: the counters of several depend on their timing.
        settings.setdefault("THREADS", "1")
        self.write_prog("config.txt", "".join(f"{key} = {value}\n" for key, value in settings.items()))

    def run(self, *args, **kwargs):
        return tuple(side.run(*args, **kwargs) for side in self.sides)

    def compare(self, *args, masks=(), **kwargs):
        """Runs both programs on the same arguments and asserts that they did the same."""
        results = self.run(*args, **kwargs)
        assert_same(self, results, masks)
        return results


@pytest.fixture(scope="session")
def programs(request):
    """The Windows program and the Linux one."""
    return _binary(request.config, "--quenlor-exe"), _binary(request.config, "--quenlor-bin")


@pytest.fixture
def make_pair(tmp_path, programs, wine_env):
    count = iter(range(1000))

    def make(program_folder="prog"):
        return Pair(tmp_path / f"case{next(count)}", *programs, wine_env, program_folder)

    return make


@pytest.fixture
def pair(make_pair):
    return make_pair()


# ---- what is masked ----

# Both spellings: 2026-12-16 14:00:00 in the reports, 2026/12/16 14:00:00 in KIF files.
DATE_TIME = re.compile(r"\d{4}([-/])\d\d\1\d\d \d\d:\d\d:\d\d")
ELAPSED = re.compile(r"処理時間：\d+時間\d+分\d+秒")
# The machine's figures at OUTPUT_LEVEL 3.
MACHINE = re.compile(r"(?m)^(CPU論理コア数|CPU使用率\(初期\)|総メモリ|利用可能メモリ)：.*$")
# The complete search's progress line: written as the walkers' node count passes a mark, read
# on a timer, so how many appear (and their times) varies from run to run; the last one, written
# after the search, is kept.
PROGRESS = re.compile(r"(?:\r\[<時刻>\] \d+% 探索済（検出解数：\d+）(?:　探索時間：[^\r\n]*)?)+")
SEARCH_TIMES = re.compile(r"　探索時間：\d+時間\d\d分\d\d秒(?:　残り約\d+時間\d\d分)?")
# The threads' times in the complete search's thread counters (OUTPUT_LEVEL 3); their counts stay.
THREAD_TIMES = re.compile(r"\d+\.\d+秒 \(\d+\.\d+%\)")
# Wine's first start of a prefix, whose 32-bit half Debian's wine64 lacks.
WINE_NOISE = re.compile(r'(?m)^wine: failed to open L"C:\\\\windows\\\\syswow64\\\\rundll32\.exe": c0000135\n')
# Counters that the threads' timing changes (the complete search on several threads).
NODES = re.compile(r"(?m)^(総ノード数\s*：)[\d,]+$")
COUNTERS = {"total_nodes", "pruned_need_moves", "pruned_diff_hand_s", "pruned_diff_hand_g", "tt_lookups", "tt_hits",
            "tt_stores", "tt_store_updates", "tt_evictions", "tt_size"}


def _paths(side, text):
    """The case's folder written as <root>, and the rest of such a path with Linux separators.
    On the Windows side a forward slash inside such a path is kept visible: a path that mixes
    separators is a difference."""
    root = re.escape(side.native_root)

    def rest(match):
        tail = match.group(1)
        if side.windows:
            tail = tail.replace("/", "<'/' in a Windows path>").replace("\\", "/")
        return "<root>" + tail

    return re.sub(root + r"([^\r\n（）「」'\",:]*)", rest, text)


def normalise_text(side, text, masks):
    text = _paths(side, text)
    text = DATE_TIME.sub("<時刻>", text)
    text = ELAPSED.sub("処理時間：<時間>", text)
    text = MACHINE.sub(lambda m: m.group(1) + "：<マシン>", text)
    text = SEARCH_TIMES.sub("　探索時間：<時間>", text)
    text = THREAD_TIMES.sub("<時間>", text)
    if "progress" in masks:
        text = PROGRESS.sub(lambda m: m.group(0)[m.group(0).rfind("\r"):], text)
    if "interrupted" in masks:  # where an interrupted search stood depends on the instant
        text = PROGRESS.sub("\r<進捗>", text)
    if "counters" in masks:
        text = NODES.sub(lambda m: m.group(1) + "<件数>", text)
    return text


def _normalise_json(side, value, masks, key=None):
    if isinstance(value, dict):
        return {k: _normalise_json(side, v, masks, k) for k, v in value.items()}
    if isinstance(value, list):
        return [_normalise_json(side, v, masks, key) for v in value]
    if isinstance(value, str):
        return normalise_text(side, value, masks)
    if key == "elapsed_seconds":
        return "<秒>"
    if "counters" in masks and key in COUNTERS:
        return "<件数>"
    return value


def normalise_file(side, name, data, masks):
    """A file as text to compare: JSON re-dumped with its strings normalised, text as text (its
    encoding named when it is not UTF-8, its line ends kept), binary data (the failure facts)
    by its size and digest."""
    if b"\0" in data:
        return f"<{len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()}>"
    if name.endswith(".json"):
        try:
            document = json.loads(data)
            # A part file's check value covers its time, which differs from run to run.
            if isinstance(document, dict) and "statistics" in document and "check" in document:
                document["check"] = "<検査値>"
            return json.dumps(_normalise_json(side, document, masks), ensure_ascii=False, indent=1)
        except ValueError:
            pass
    for encoding in ("utf-8", "cp932"):
        try:
            text = data.decode(encoding)
        except UnicodeDecodeError:
            continue
        prefix = "" if encoding == "utf-8" else f"<{encoding}>\n"
        return prefix + normalise_text(side, text, masks)
    return repr(data)


def snapshot(side, result, masks=()):
    """What a run did, normalised: its status, its streams and the files of its folder tree."""
    stderr = WINE_NOISE.sub("", result.stderr.decode("utf-8", errors="backslashreplace"))
    view = {"exit status": str(result.returncode),
            "stdout": normalise_text(side, result.stdout.decode("utf-8", errors="backslashreplace"), masks),
            "stderr": normalise_text(side, stderr, masks)}
    for name, data in side.files().items():
        view[f"file {name}"] = normalise_file(side, name, data, masks)
    return view


def differences(linux, windows):
    report = []
    for key in sorted(set(linux) | set(windows)):
        a, b = linux.get(key), windows.get(key)
        if a == b:
            continue
        if a is None or b is None:
            report.append(f"{key}: only the {'Windows' if a is None else 'Linux'} program has it\n{a or b}")
            continue
        diff = difflib.unified_diff(a.replace("\r", "\\r\n").splitlines(), b.replace("\r", "\\r\n").splitlines(),
                                    "linux", "windows", lineterm="", n=1)
        report.append(f"{key}:\n" + "\n".join(diff))
    return report


def assert_same(pair, results, masks=()):
    found = differences(snapshot(pair.linux, results[0], masks), snapshot(pair.windows, results[1], masks))
    assert not found, "the Windows program differs from the Linux one:\n" + "\n\n".join(found)


# ---- helper programs the cases run under Wine: a Ctrl+C sender, an Explorer-like start ----

def cross_build(tmp_path_factory, name):
    """tests/windows/{name}.cpp cross-built into a folder of its own: the program {name}.exe."""
    out = tmp_path_factory.mktemp(name) / f"{name}.exe"
    built = subprocess.run([CROSS_CXX, "-O1", "-static", "-municode", "-o", str(out),
                            str(Path(__file__).with_name(f"{name}.cpp"))], capture_output=True, timeout=300)
    assert built.returncode == 0, built.stderr.decode(errors="replace")
    return out


@pytest.fixture(scope="session")
def ctrl_c_sender(tmp_path_factory):
    """tests/windows/ctrl_c_sender.cpp, cross-built once."""
    return cross_build(tmp_path_factory, "ctrl_c_sender")


@pytest.fixture(scope="session")
def explorer_start(tmp_path_factory):
    """tests/windows/explorer_start.cpp, cross-built once: starts a program on a console of its own."""
    return cross_build(tmp_path_factory, "explorer_start")
