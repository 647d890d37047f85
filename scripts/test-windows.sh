#!/usr/bin/env bash
# Builds the Windows program and its zip (scripts/build-windows.sh), checks the zip and that the
# program needs no DLL beyond the system's, then runs under Wine, in a fresh prefix of its own:
# the cross-built unit and thread tests, and the end-to-end suite of tests/windows/, which
# drives quenlor.exe through pipes beside the Linux build/quenlor and compares what both write.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo "== $1 ($(date +%T))"; }

packages=(wine64 python3 python3-pytest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

step "build"
bash scripts/build-windows.sh
zip=$(ls dist/quenlor-*-windows-x64.zip)

step "zip and imports"
python3 - "$zip" <<'PY'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = {n.split("/", 1)[1] for n in z.namelist()}
wanted = {"quenlor.exe", "config.txt", "sample_opening_4plies.txt", "はじめにお読みください.txt"}
assert names == wanted, names
for n in z.namelist():
    if n.endswith(".txt"):
        data = z.read(n)
        data.decode("shift_jis")
        assert b"\r\n" in data and b"\n" not in data.replace(b"\r\n", b""), f"{n}: not CR LF throughout"
print("zip holds", sorted(names))
PY
system_dlls='^(KERNEL32|msvcrt|ADVAPI32|SHELL32|dbghelp|USER32|WS2_32|ntdll)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p build-windows/quenlor.exe | sed -n 's/^\s*DLL Name: //p')
echo "imports: $(echo $imports)"
if echo "$imports" | grep -Eivq "$system_dlls"; then
  echo "quenlor.exe needs a DLL that Windows does not have:"; echo "$imports" | grep -Eiv "$system_dlls"; exit 1
fi

export WINEPREFIX WINEDEBUG=-all
WINEPREFIX=$(mktemp -d /tmp/quenlor-wine-XXXXXX)
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
step "wine prefix"
/usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true

step "unit and thread tests under Wine"
ctest --preset windows

if compgen -G "tests/windows/test_*.py" >/dev/null; then
  step "end-to-end under Wine, against the Linux program"
  [ -x build/quenlor ] || { cmake --preset release && cmake --build --preset release -j "$(nproc)" --target quenlor; }
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/windows \
    --quenlor-exe "$PWD/build-windows/quenlor.exe" --quenlor-bin "$PWD/build/quenlor"
fi
step "done"
