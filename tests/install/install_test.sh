#!/usr/bin/env bash
# install_test.sh prefix|deb BUILD_DIR SOURCE_DIR
#   prefix: cmake --install into a fresh prefix, then the installed zebsim, with no hint where
#           its plug-ins are, lists them and runs the RC low-pass example.
#   deb:    cpack builds the Debian package; it holds zebsim, every plug-in and the manual.
set -euo pipefail
mode=$1 build=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset ZEBSIM_PLUGINS

fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  prefix)
    cmake --install "$build" --prefix "$work/usr" >/dev/null
    zebsim=$work/usr/bin/zebsim
    [ -x "$zebsim" ] || fail "no zebsim under the prefix"
    plugins=$(find "$work/usr/lib/zebsim/plugins" -name '*.so' | wc -l)
    [ "$plugins" -eq 49 ] || fail "$plugins plug-ins installed, 49 expected"
    [ -f "$work/usr/share/doc/zebsim/netlist.md" ] || fail "the manual is not installed"
    # Moved away from the build, it must still find what it needs beside itself.
    mv "$work/usr" "$work/moved"
    zebsim=$work/moved/bin/zebsim
    (cd "$work" && "$zebsim" list >list.txt) || fail "zebsim list failed"
    grep -q "LEVEL_0-ZEB_RES_2P" "$work/list.txt" || fail "zebsim list shows no plug-ins"
    "$zebsim" run "$work/moved/share/doc/zebsim/examples/rc_lowpass.net" -o "$work/out" \
      >/dev/null || fail "the installed zebsim cannot run the example"
    [ -s "$work/out/tran.csv" ] || fail "no tran.csv from the installed zebsim"
    ;;
  deb)
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) ||
      { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    deb=$(ls "$work"/zebsim_*.deb)
    dpkg-deb -c "$deb" >"$work/contents.txt"
    for path in ./usr/bin/zebsim ./usr/lib/zebsim/plugins/LEVEL_0-ZEB_RES_2P.so \
                ./usr/share/doc/zebsim/netlist.md ./usr/share/doc/zebsim/examples/rc_lowpass.net; do
      grep -q " $path\$" "$work/contents.txt" || fail "$path is not in the package"
    done
    dpkg-deb -f "$deb" Depends | grep -q "libklu" || fail "the package does not depend on KLU"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
