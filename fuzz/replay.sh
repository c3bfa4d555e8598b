#!/bin/sh
# Replays every input of the given folders through one fuzz harness. An input
# passes when the harness ends by itself (any exit status the program gives
# for an orderly end or a fatal error); it fails on a sanitizer report (86),
# a hang (124) or a signal (129 to 149: no fatal-error code lies there),
# except 130, the status of the Ctrl-C byte typed as a key (an interruption).
set -u
harness=$1
shift
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:exitcode=86:abort_on_error=0:handle_abort=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:exitcode=86:print_stacktrace=1:halt_on_error=1"
failed=0
count=0
for folder in "$@"; do
    [ -d "$folder" ] || continue
    for input in "$folder"/*; do
        [ -f "$input" ] || continue
        count=$((count + 1))
        timeout -s KILL 20 "$harness" "$input" </dev/null >/dev/null 2>"${TMPDIR:-/tmp}/qlm-replay.$$"
        status=$?
        if [ "$status" -eq 86 ] || [ "$status" -eq 124 ] ||
            { [ "$status" -gt 128 ] && [ "$status" -lt 150 ] && [ "$status" -ne 130 ]; }; then
            echo "FAILED ($status): $input"
            cat "${TMPDIR:-/tmp}/qlm-replay.$$"
            failed=$((failed + 1))
        fi
    done
done
rm -f "${TMPDIR:-/tmp}/qlm-replay.$$"
echo "$(basename "$harness"): $count inputs replayed, $failed failed"
[ "$failed" -eq 0 ] && [ "$count" -gt 0 ]
