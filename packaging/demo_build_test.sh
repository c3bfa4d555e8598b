#!/bin/sh
# The README's demo command on a machine without GoogleTest: a fresh build
# folder configured as if GoogleTest were missing says in one line that the
# tests are off, builds the programs, and ./demo.sh reaches the main prompt.
#   usage: demo_build_test.sh SOURCE-FOLDER
set -u
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qlm-demo-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
fail() {
    echo "FAIL: $*"
    exit 1
}

build=$scratch/build
cmake -S "$source_dir" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$scratch/configure.log" 2>&1 ||
    fail "configure: $(cat "$scratch/configure.log")"
[ "$(grep -c 'the tests are off' "$scratch/configure.log")" = 1 ] ||
    fail "configure did not say once that the tests are off: $(cat "$scratch/configure.log")"
cmake --build "$build" -j 4 >"$scratch/build.log" 2>&1 || fail "build: $(tail -20 "$scratch/build.log")"
[ -x "$build/qlm" ] && [ -x "$build/qlm-edit" ] || fail "the programs were not built"
[ -e "$build/qlm_unit_tests" ] || [ -e "$build/tests/qlm_unit_tests" ] && fail "tests were built without GoogleTest"

# The demo up to the main prompt, ended there with "@".
printf '@\nY\n' | LANG=C LC_ALL=C sh "$source_dir/demo.sh" "$build" >"$scratch/demo.out" 2>&1 ||
    fail "the demo ended with status $?: $(iconv -f CP932 -t UTF-8 -c "$scratch/demo.out")"
grep -a -q -F 'N,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@' "$scratch/demo.out" ||
    fail "the demo did not reach the main prompt: $(iconv -f CP932 -t UTF-8 -c "$scratch/demo.out")"
echo PASS
