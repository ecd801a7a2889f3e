#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs each fuzzer for a bounded
# time from its committed seed corpus. Prints each fuzzer's execution count; fails on any crash,
# sanitizer report, leak or hang, leaving the input that caused it in build/fuzz/artifacts.
# Usage: scripts/fuzz.sh [SECONDS_PER_FUZZER] [FUZZER...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
fuzzers=("${@}")
if ((${#fuzzers[@]} == 0)); then
  fuzzers=(ac_runtime logic_cell usr_eval)
  [ -d fuzz/corpus/netlist ] && fuzzers+=(netlist)
fi

cmake --preset fuzz >/dev/null
targets=()
for f in "${fuzzers[@]}"; do targets+=("${f}_fuzzer"); done
nice cmake --build --preset fuzz --target "${targets[@]}"

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
status=0
summary=()
for f in "${fuzzers[@]}"; do
  # The run grows a scratch copy; the committed seeds stay as they are.
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$f/." "$work/"
  log="build/fuzz/$f.log"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/$f-")
  [ -f "fuzz/$f.dict" ] && options+=(-dict="fuzz/$f.dict")
  echo "== $f: ${seconds} s"
  if "build/fuzz/fuzz/${f}_fuzzer" "${options[@]}" "$work" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    grep -E 'ERROR|SUMMARY|==[0-9]+==|: (value|index|no |negative)' "$log" | head -20 || true
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("$(printf '%-12s %12s executions  %s' "$f" "${runs:-?}" "$result")")
  rm -rf "$work"
done
printf '%s\n' "${summary[@]}"
exit $status
