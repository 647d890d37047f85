#!/usr/bin/env bash
# Installs the npm packages of the test helpers (tests/tools/): tsshogi, an independent KIF
# writer and reader, at the version package-lock.json pins. Skips the install when it is there.
set -euo pipefail
cd "$(dirname "$0")/../tests/tools"

# Debian's nodejs comes without npm; a nodejs from elsewhere may bring its own.
if ! command -v npm >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends npm
fi
wanted=$(node -p 'require("./package.json").dependencies.tsshogi')
present=$(node -p 'try { require("./node_modules/tsshogi/package.json").version } catch { "" }')
[ "$wanted" = "$present" ] && exit 0
npm ci --no-audit --no-fund
