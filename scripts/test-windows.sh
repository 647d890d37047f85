#!/usr/bin/env bash
# Builds the Windows program and its zip (scripts/build-windows.sh), checks the zip and that the
# program needs no DLL beyond the system's, then runs under Wine, in a fresh prefix of its own:
# the cross-built unit and thread tests, and the end-to-end suite of tests/windows/, which
# drives quenlor.exe through pipes beside the Linux build/quenlor and compares what both write.
# Runs as root on a fresh Debian machine, with or without standard input; prints each step's time.
set -euo pipefail
. "$(dirname "$0")/install_missing.sh"
cd "$(dirname "$0")/.."
exec </dev/null  # nothing here reads a terminal, and Wine must not inherit a closed descriptor 0

step_name="" step_start=0
step() {
  local now
  now=$(date +%s)
  if [ -n "$step_name" ]; then echo "== $step_name: $((now - step_start)) s"; fi
  step_name=$1 step_start=$now
  if [ -n "$step_name" ]; then echo "== $step_name"; fi
}

step "packages"
# locales: the suite builds the Japanese and the English locale for Wine with localedef.
packages=(wine64 python3 python3-pytest locales)
install_missing "${packages[@]}"

step "build and pack"
bash scripts/build-windows.sh
version=$(sed -n 's/.*VERSION = "\([^"]*\)".*/\1/p' src/support/version.h)
zip="dist/quenlor-$version-windows-x64.zip"

step "zip and imports"
/usr/bin/python3 - "$zip" <<'PY'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
top = {n.split("/", 1)[0] for n in z.namelist()}
assert len(top) == 1, f"not one folder: {top}"
names = {n.split("/", 1)[1] for n in z.namelist()}
wanted = {"quenlor.exe", "config.txt", "sample_opening_4plies.txt", "はじめにお読みください.txt", "README.md"}
assert names == wanted, names
for n in z.namelist():
    data = z.read(n)
    if n.endswith(".exe"):
        assert data[:2] == b"MZ", f"{n}: not a Windows program"
    else:
        data.decode("utf-8" if n.endswith(".md") else "shift_jis")
        assert b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b""), f"{n}: not CR LF throughout"
print(sys.argv[1], "holds", sorted(names))
PY
system_dlls='^(KERNEL32|msvcrt|ADVAPI32|SHELL32|dbghelp|USER32|WS2_32|ntdll)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p build-windows/quenlor.exe | sed -n 's/^\s*DLL Name: //p')
echo "imports: $(echo $imports)"
if echo "$imports" | grep -Eivq "$system_dlls"; then
  echo "quenlor.exe needs a DLL that Windows does not have:"; echo "$imports" | grep -Eiv "$system_dlls"; exit 1
fi

step "wine prefix"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d /tmp/quenlor-wine-XXXXXX)
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
# Wine's background processes outlive the command and keep its streams: a log file, not a pipe.
/usr/lib/wine/wine64 wineboot --init >"$WINEPREFIX.log" 2>&1 || { cat "$WINEPREFIX.log"; exit 1; }
/usr/lib/wine/wineserver -w
rm -f "$WINEPREFIX.log"

step "unit and thread tests under Wine"
ctest --preset windows

step "Linux program"
# The suite compares with the release build: built when missing, brought up to date otherwise.
bash scripts/install_deps.sh
[ -f build/build.ninja ] || cmake --preset release
cmake --build --preset release -j "$(nproc)" --target quenlor

step "end-to-end under Wine, against the Linux program"
/usr/bin/python3 -m pytest -q -p no:cacheprovider tests/windows \
  --quenlor-exe "$PWD/build-windows/quenlor.exe" --quenlor-bin "$PWD/build/quenlor"
step ""
echo "== done"
