#!/bin/sh
# Starts QLM on the bundled demo net. The net is copied from demo/ into the
# build folder (BUILD/demo-run, made on the first run and kept), so the
# repository stays clean and a second run finds the first run's request
# file. Builds the program first when it is not there yet. With -R it
# reviews the demo's requests (qlm -R DEMO) instead of starting the net.
#   usage: ./demo.sh [-R] [BUILD-FOLDER]      (default: build)
set -eu
source_dir=$(cd "$(dirname "$0")" && pwd)
mode=DEMO
if [ "${1:-}" = -R ]; then
    mode=-R
    shift
fi
build_dir=${1:-$source_dir/build}

if [ ! -x "$build_dir/qlm" ] || [ ! -x "$build_dir/qlm-edit" ]; then
    cmake -S "$source_dir" -B "$build_dir"
    cmake --build "$build_dir" -j
fi
build_dir=$(cd "$build_dir" && pwd)

run_dir=$build_dir/demo-run
if [ ! -d "$run_dir" ]; then
    mkdir -p "$run_dir.new"
    cp -R "$source_dir/demo/QLM.DEF" "$source_dir/demo/democnv" "$source_dir/demo/democnv.DAT" \
        "$source_dir/demo/logs" "$source_dir/demo/up" "$run_dir.new/"
    mkdir -p "$run_dir.new/txt" "$run_dir.new/tmp" "$run_dir.new/down"
    mv "$run_dir.new" "$run_dir"
fi

# The demo names no editor: qlm-edit beside the program is used.
cd "$run_dir"
if [ "$mode" = -R ]; then
    exec "$build_dir/qlm" -R DEMO
fi
exec "$build_dir/qlm" DEMO
