#!/usr/bin/env python3
"""Packs the Windows program: dist/quenlor-<version>-windows-x64.zip.

Usage: make_zip.py BUILD_DIR DIST_DIR. The zip holds one folder with quenlor.exe (its debug
information stripped: the unstripped build stays in BUILD_DIR for reading a stack trace), a
default config.txt and the sample problem (Shift_JIS, CR LF, as Windows editors write them),
the read-me in Japanese (Shift_JIS) and the README (UTF-8, CR LF). File names are stored as UTF-8, flagged so, which Windows'
Explorer and every current unzip read.
"""
import pathlib
import re
import subprocess
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent


def version() -> str:
    text = (ROOT / "src/support/version.h").read_text(encoding="utf-8")
    return re.search(r'VERSION = "([^"]+)"', text).group(1)


def windows_text(text: str) -> bytes:
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("shift_jis")


def main() -> int:
    build, dist = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    dist.mkdir(parents=True, exist_ok=True)
    name = f"quenlor-{version()}-windows-x64"
    stripped = build / "quenlor-stripped.exe"
    subprocess.run(["x86_64-w64-mingw32-strip", "-o", str(stripped), str(build / "quenlor.exe")], check=True)

    sample = "sample_opening_4plies.txt"
    config = (ROOT / "examples/config.txt").read_bytes().decode("shift_jis")
    config = re.sub(r"(?m)^INPUT_FILE = .*$", f"INPUT_FILE = {sample}", config)
    files = {
        "quenlor.exe": stripped.read_bytes(),
        "config.txt": windows_text(config),
        sample: windows_text((ROOT / "examples" / sample).read_bytes().decode("shift_jis")),
        "はじめにお読みください.txt": windows_text((HERE / "はじめにお読みください.txt").read_text(encoding="utf-8")),
        # The full manual, in English and UTF-8 as it is kept (the read-me points to it).
        "README.md": (ROOT / "README.md").read_text(encoding="utf-8").replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"),
    }
    target = dist / f"{name}.zip"
    with zipfile.ZipFile(target, "w", compression=zipfile.ZIP_DEFLATED) as z:
        for file, data in files.items():
            z.writestr(f"{name}/{file}", data)
    stripped.unlink()
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
