#!/bin/sh
# Checks that a fuzz harness keeps its inputs apart: every input of the given
# folders is replayed alone, one process each, then all of them in one
# process, in order and in reverse order; each input's outcome (what it
# showed, its exit status and the files it left) must be the same in the
# shared process as alone. A difference names the input that saw what an
# earlier one left.
set -u
harness=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/qlm-isolation.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
: >"$work/inputs"
for folder in "$@"; do
    [ -d "$folder" ] || continue
    for input in "$folder"/*; do
        [ -f "$input" ] && printf '%s\n' "$input" >>"$work/inputs"
    done
done
count=$(wc -l <"$work/inputs")
[ "$count" -gt 1 ] || { echo "fewer than two inputs"; exit 1; }

# Each alone, kept in input order.
n=0
while IFS= read -r input; do
    n=$((n + 1))
    timeout -s KILL 20 "$harness" "$input" </dev/null >"$work/alone.$n" 2>/dev/null
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAILED ($status) alone: $input"
        exit 1
    fi
done <"$work/inputs"

# The same in one process, forwards and backwards.
failed=0
for order in forwards backwards; do
    if [ "$order" = forwards ]; then
        cp "$work/inputs" "$work/order"
        seq 1 "$count" >"$work/numbers"
    else
        sed -n '1!G;h;$p' "$work/inputs" >"$work/order"
        seq "$count" -1 1 >"$work/numbers"
    fi
    : >"$work/expected"
    while IFS= read -r n; do
        cat "$work/alone.$n" >>"$work/expected"
    done <"$work/numbers"
    set --
    while IFS= read -r input; do
        set -- "$@" "$input"
    done <"$work/order"
    timeout -s KILL 600 "$harness" "$@" </dev/null >"$work/shared" 2>/dev/null
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAILED ($status): all inputs $order in one process"
        failed=1
    elif ! cmp -s "$work/expected" "$work/shared"; then
        # An input's outcome ends with its own line; the first difference
        # lies in the outcome of the first such line from there on.
        line=$(cmp "$work/expected" "$work/shared" 2>&1 | sed -n 's/.*line \([0-9]*\).*/\1/p')
        which=$(tail -n +"${line:-1}" "$work/expected" | grep -a -m 1 '^== input ')
        echo "DIFFERENT with all inputs $order in one process, first at line ${line:-?} ($which):"
        diff "$work/expected" "$work/shared" | head -n 20
        failed=1
    fi
done
echo "$(basename "$harness"): $count inputs, alone and in one process both ways: $([ "$failed" -eq 0 ] && echo same || echo different)"
[ "$failed" -eq 0 ]
