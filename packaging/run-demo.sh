#!/bin/sh
# Starts the installed QLM on the demo net installed beside this script. The
# net is copied into a folder of the user's own (FOLDER, by default
# ~/.local/share/qlm/demo-run/), made on the first run and kept, so that a
# second run finds the first run's request file.
#   usage: sh /usr/share/qlm/demo/run-demo.sh [FOLDER]
set -eu
demo_dir=$(cd "$(dirname "$0")" && pwd)
# The demo lies in PREFIX/share/qlm/demo/, the programs in PREFIX/bin/.
prefix=$(cd "$demo_dir/../../.." && pwd)
run_dir=${1:-${XDG_DATA_HOME:-$HOME/.local/share}/qlm/demo-run}

if [ ! -d "$run_dir" ]; then
    mkdir -p "$run_dir.new"
    cp -R "$demo_dir/QLM.DEF" "$demo_dir/democnv" "$demo_dir/democnv.DAT" "$demo_dir/logs" "$demo_dir/up" \
        "$run_dir.new/"
    chmod -R u+w "$run_dir.new"
    mkdir -p "$run_dir.new/txt" "$run_dir.new/tmp" "$run_dir.new/down"
    mv "$run_dir.new" "$run_dir"
fi

# The demo's editor is qlm-edit, found along PATH.
PATH=$prefix/bin:$PATH
export PATH
cd "$run_dir"
exec "$prefix/bin/qlm" DEMO
