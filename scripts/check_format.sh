#!/usr/bin/env bash
# Checks the C++ sources against the committed .clang-format (clang-format 14, Debian 12).
# Every folder of C++ is formatted and stays so: a file that differs fails the check, and
# `scripts/check_format.sh --fix` formats them all.
set -euo pipefail
cd "$(dirname "$0")/.."
held=(engine sdk app game tests bench fuzz)
command -v clang-format >/dev/null || { echo "check_format: clang-format is missing (scripts/setup.sh installs it)"; exit 1; }

sources() { find "$@" \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort; }
differs() { ! clang-format --dry-run --Werror "$1" >/dev/null 2>&1; }

if [ "${1:-}" = "--fix" ]; then
  sources "${held[@]}" | xargs clang-format -i
  exit 0
fi

bad=()
while IFS= read -r f; do differs "$f" && bad+=("$f"); done < <(sources "${held[@]}")
if [ ${#bad[@]} -gt 0 ]; then
  echo "check_format: these files differ from .clang-format (scripts/check_format.sh --fix formats them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check_format: ${held[*]} formatted"
