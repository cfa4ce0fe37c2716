#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each for a while
# on a corpus seeded with the game's shipped files. Usage: fuzz/run.sh [SECONDS] [TARGET...]
# New inputs are kept in build/fuzz/corpus/<target>; a crash leaves its input in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_scene fuzz_sheet fuzz_svg fuzz_store)
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "${HH_FUZZ_JOBS:-4}" --target "${targets[@]}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The slow unwinder sees through the system libraries (no Mesa here), so their leaks can be told apart.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp"
# The JSON fuzzers' dictionary: the syntax and the numbers at every limit (fuzz/json.dict), and every
# key and short name the shipped files use (component types, fields, sprites), read from them now.
mkdir -p build/fuzz
dict=build/fuzz/json.dict
{ cat fuzz/json.dict; python3 fuzz/json_words.py; } >"$dict"
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  case $t in
    fuzz_scene) find game/scenes -name '*.json' -exec cp -n {} "$corpus/" \; ;;
    fuzz_sheet) find game/scenes tests/engine/content -name '*.sheet.json' -exec cp -n {} "$corpus/" \; ;;
    fuzz_svg) find game/scenes tests/data tests/engine/content -name '*.svg' -exec cp -n {} "$corpus/" \; ;;
    fuzz_store) cp -n fuzz/seeds/store/* "$corpus/" ;;
  esac
  echo "fuzz: $t for ${seconds} s"
  opts=()
  case $t in fuzz_scene | fuzz_sheet) opts=(-dict="$dict") ;; esac
  # 2 GB of memory and 10 s per input at most: a file that takes more is a finding.
  build/fuzz/fuzz/$t "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -artifact_prefix=build/fuzz/"$t"- -print_final_stats=1 "${opts[@]}" 2>build/fuzz/"$t".log ||
    { tail -40 build/fuzz/"$t".log; echo "fuzz: $t found a fault (input in build/fuzz/)"; exit 1; }
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" build/fuzz/"$t".log | tr '\n' ' '
  echo
done
