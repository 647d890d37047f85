#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a higher layer, when a layer above the
search reaches past search/ into the layers it is made of, when the units of one folder include
each other in a cycle, or when a unit outside platform/ tests which system it is built for or
includes a system's own headers.

The layers, lowest first, are the folders of src/ in LAYERS; a unit may include its own
folder and any folder below it (see src/README.md). A unit is a header and its source of one
name; a source with no header beside it whose folder above has one of its name (the posix/ and
windows/ sources of a platform header) belongs to that header's unit. Usage: check_layers.py [SRC_DIR]
"""
import pathlib
import re
import sys

LAYERS = ["shogi", "platform", "support", "board", "bounds", "walk", "parallel", "search", "saved", "app"]
# The search's own layers: above search/, its folder is the one door to them.
BEHIND_SEARCH = {"bounds", "walk", "parallel"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# What only the platform layer may name: the systems' macros and their own headers.
SYSTEM_TEST = re.compile(r'^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__MINGW\w*|__linux__|__unix__|_MSC_VER)\b',
                         re.MULTILINE)
SYSTEM_HEADER = re.compile(r'^\s*#\s*include\s+<(windows\.h|io\.h|unistd\.h|fcntl\.h|signal\.h|csignal|sys/[^>]+)>',
                           re.MULTILINE)


def unit_of(path: pathlib.Path, src: pathlib.Path) -> str:
    """The unit a file of src/ belongs to, named by its path below src/ without the ending."""
    name = path.relative_to(src).with_suffix("")
    if path.suffix == ".cpp" and not path.with_suffix(".h").exists():
        above = path.parent.parent / (path.stem + ".h")
        if path.parent != src and above.exists():
            return above.relative_to(src).with_suffix("").as_posix()
    return name.as_posix()


def cycles(arrows: dict) -> list:
    """One problem per include cycle among the units of a folder (a header of one included by
    the source of another whose header it includes), found by a depth-first walk: units that
    reach into each other for what they share make every change touch them all."""
    found, state, stack = [], {}, []

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for other in sorted(arrows.get(unit, ())):
            if state.get(other) == "open":
                loop = stack[stack.index(other):] + [other]
                found.append(f"{unit}: includes run in a cycle: {' -> '.join(loop)}")
            elif other not in state:
                visit(other)
        stack.pop()
        state[unit] = "done"

    for unit in sorted(arrows):
        if unit not in state:
            visit(unit)
    return found


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    rank = {name: i for i, name in enumerate(LAYERS)}
    problems = []
    arrows = {}  # unit -> the units of its own folder it includes
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in rank:
            problems.append(f"{path.relative_to(src)}: not in a layer folder ({', '.join(LAYERS)})")
            continue
        text = path.read_text(encoding="utf-8")
        if folder != "platform":
            for macro in SYSTEM_TEST.findall(text):
                problems.append(f"{path.relative_to(src)}: tests {macro}; what differs between systems belongs in platform/")
            for header in SYSTEM_HEADER.findall(text):
                problems.append(f"{path.relative_to(src)}: includes <{header}>, a system's own header; use platform/")
        for header in INCLUDE.findall(text):
            target = header.split("/")[0]
            if "/" not in header or target not in rank:
                problems.append(f"{path.relative_to(src)}: includes \"{header}\", which names no layer folder")
            elif rank[target] > rank[folder]:
                problems.append(f"{path.relative_to(src)}: {folder}/ includes {header}, a higher layer")
            elif target in BEHIND_SEARCH and rank[folder] > rank["search"]:
                problems.append(f"{path.relative_to(src)}: {folder}/ includes {header}, past search/, its door to the search")
            unit = unit_of(path, src)
            other = pathlib.PurePosixPath(header).with_suffix("").as_posix()
            if target == folder and other != unit:
                arrows.setdefault(unit, set()).add(other)
    problems += cycles(arrows)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
