#!/usr/bin/env bash
# install_test.sh prefix|deb BUILD_DIR SOURCE_DIR MPI_MODULE
#   prefix: cmake --install into a fresh prefix, then the installed zebsim, with no hint where
#           its plug-ins are, lists them and runs the RC low-pass example; with MPI_MODULE 1,
#           it runs the example on one MPI rank through its installed MPI module, and names
#           that module's path when it is missing.
#   deb:    cpack builds the Debian package; it holds zebsim, every plug-in, the manual and,
#           with MPI_MODULE 1, the MPI module.
set -euo pipefail
mode=$1 build=$2 source=$3 mpi_module=$4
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
    if [ "$mpi_module" = 1 ]; then
      module=$work/moved/lib/zebsim/zebsim_mpi.so
      example=$work/moved/share/doc/zebsim/examples/rc_lowpass.net
      [ -f "$module" ] || fail "the MPI module is not installed"
      # CI runs as root: Open MPI's consent for this mpirun alone. Open MPI leaves blocks of
      # its own at exit, which the sanitizer build's leak check would count against the rank.
      OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ASAN_OPTIONS=detect_leaks=0 \
        mpirun -x ASAN_OPTIONS -n 1 \
        "$zebsim" run --mpi "$example" -o "$work/mpi" >/dev/null 2>&1 ||
        fail "the installed zebsim cannot run the example on an MPI rank"
      [ -s "$work/mpi/tran.csv" ] || fail "no tran.csv from the installed zebsim on an MPI rank"
      # Without its module, --mpi (under a launcher's variable; MPI is not started) names it.
      rm "$module"
      message=$(OMPI_COMM_WORLD_SIZE=2 "$zebsim" run --mpi "$example" -o "$work/mpi2" 2>&1) &&
        fail "--mpi without the module succeeded"
      [[ $message == "zebsim: --mpi: $module: cannot load the MPI module: "* ]] ||
        fail "--mpi without the module says: $message"
    fi
    ;;
  deb)
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >cpack.log 2>&1) ||
      { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    deb=$(ls "$work"/zebsim_*.deb)
    dpkg-deb -c "$deb" >"$work/contents.txt"
    expected=(./usr/bin/zebsim ./usr/lib/zebsim/plugins/LEVEL_0-ZEB_RES_2P.so
              ./usr/share/doc/zebsim/netlist.md ./usr/share/doc/zebsim/examples/rc_lowpass.net)
    [ "$mpi_module" = 1 ] && expected+=(./usr/lib/zebsim/zebsim_mpi.so)
    for path in "${expected[@]}"; do
      grep -q " $path\$" "$work/contents.txt" || fail "$path is not in the package"
    done
    dpkg-deb -f "$deb" Depends | grep -q "libklu" || fail "the package does not depend on KLU"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
