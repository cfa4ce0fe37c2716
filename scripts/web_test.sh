#!/usr/bin/env bash
# Tests the browser build in Debian's Chromium, headless, by touch (web/test/test.js says what it
# plays), after scripts/web.sh has built it. Installs Chromium from Debian and the test's driver from
# the npm registry (the versions in web/test/package-lock.json) when they are missing.
#   scripts/web_test.sh [--shots DIR] [--only play|demo]
set -euo pipefail
cd "$(dirname "$0")/.."
site=build/web/site
[ -f "$site/index.html" ] || {
  echo "web test: no $site/index.html: run scripts/web.sh first" >&2
  exit 1
}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in chromium nodejs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "web test: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The driver only: it uses the machine's Chromium and downloads no browser of its own.
stamp=web/test/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ web/test/package-lock.json -nt "$stamp" ]; then
  (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
# The activities the demo plays, as the native game names them, when it has been built.
names=()
if [ -x build/default/hammerhouse ]; then
  data=$(mktemp -d)
  out=$(build/default/hammerhouse --headless --demo --seed 1 --data-dir "$data" 2>/dev/null) || true
  rm -rf "$data"
  list=$(printf '%s\n' "$out" | sed -n 's/^demo: \([^ ]*\) done$/\1/p' | paste -sd, -)
  if [ -n "$list" ]; then
    names=(--demo-names "$list")
  else
    echo "web test: the native demo (build/default) named no activities; the page's demo is held to its own lines"
  fi
fi
exec node web/test/test.js "$site" "${names[@]}" "$@"
