#!/usr/bin/env bash
# Runs the test executables of the 64-bit build under valgrind memcheck: any invalid read or
# write, use of uninitialised memory, or definitely or indirectly lost block fails the run.
# The allocation-counting tests replace malloc themselves and stay out. Builds what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
tests=(
  tests/analog/analog_tests
  tests/digital/digital_tests
  tests/conformance/conformance_tests
  tests/runtime/ac_runtime_tests
)
cmake --preset default >/dev/null
targets=()
for t in "${tests[@]}"; do targets+=("$(basename "$t")"); done
nice cmake --build "$build" -j2 --target "${targets[@]}"

mkdir -p "$build/memcheck"
status=0
for t in "${tests[@]}"; do
  name=$(basename "$t")
  log="$build/memcheck/$name.log"
  if valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
      --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --log-file="$log" \
      "$build/$t" --gtest_brief=1 >"$build/memcheck/$name.out" 2>&1; then
    result=clean
  else
    result=FAILED
    status=1
    tail -30 "$build/memcheck/$name.out"
    grep -E '^==[0-9]+== +(Invalid|Conditional|Use of|[0-9,]+ bytes in)' -A8 "$log" | head -60 || true
  fi
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$log" | tail -1)
  lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$log" | tail -1)
  printf '%-20s %s errors, %s bytes definitely lost  %s\n' "$name" "${errors:-?}" "${lost:-0}" "$result"
done
exit $status
