#!/usr/bin/env bash
# A fuzzing campaign on one harness (or all five, one after another):
#   fuzz/campaign.sh [-j CORES] [-o DIRECTORY] TARGET MINUTES
# TARGET is fuzz_definition_file, fuzz_capabilities, fuzz_connection,
# fuzz_line_input, fuzz_screen_filter or "all"; MINUTES may be a fraction.
# CORES (also QLM_FUZZ_CORES) defaults to every core of the machine;
# DIRECTORY, where the builds and the findings go, to build-campaign/ in the
# source tree (campaigns run side by side each need their own).
#
# Builds the harnesses with AFL++'s GCC plugin (afl-g++-fast, persistent
# mode, no sanitizer) and with AddressSanitizer and UndefinedBehaviorSanitizer
# (the normal compiler), each in a build directory of its own; runs one afl-fuzz per core for the minutes given, seeded
# with the corpus and the regression inputs; then replays every queue entry,
# crash and hang through the sanitizer build and fails on any report, crash
# or hang there. Prints the inputs executed, the inputs a second per core,
# the edges found and what the replay found. Needs afl++ (apt-get install
# afl++).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
targets=(fuzz_definition_file fuzz_capabilities fuzz_connection fuzz_line_input fuzz_screen_filter)
cores=${QLM_FUZZ_CORES:-$(nproc)}

usage() {
    echo "usage: $0 [-j CORES] [-o DIRECTORY] TARGET MINUTES (TARGET: ${targets[*]} or all)" >&2
    exit 2
}

campaign=$root/build-campaign
while getopts 'j:o:' option; do
    case $option in
        j) cores=$OPTARG ;;
        o) campaign=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
target=$1
minutes=$2
[[ $cores =~ ^[1-9][0-9]*$ ]] || usage
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60 + 0.5); print (s > 0 ? s : 0) }')
[ "$seconds" -gt 0 ] || usage
if [ "$target" = all ]; then
    chosen=("${targets[@]}")
else
    [[ " ${targets[*]} " == *" $target "* ]] || usage
    chosen=("$target")
fi
for tool in afl-fuzz afl-g++-fast afl-gcc-fast cmake; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install afl++ cmake)" >&2; exit 2; }
done

mkdir -p "$campaign"
campaign=$(cd "$campaign" && pwd)
scratch=
trap '[ -n "$scratch" ] && rm -rf "$scratch"' EXIT
jobs=$((cores < 4 ? cores : 4))

# AFL++'s GCC plugin checks that the compiler is the build it was made
# against; a distribution's point update of the same release fails that
# check. Then the plugin is loaded through fuzz/gcc_plugin_loader.cpp from
# a copy of AFL++'s directory.
use_afl_compiler() {
    local probe=$campaign/probe
    mkdir -p "$probe"
    printf 'int main() { return 0; }\n' >"$probe/probe.cpp"
    if AFL_QUIET=1 afl-g++-fast "$probe/probe.cpp" -o "$probe/probe" >"$probe/log" 2>&1; then
        return
    fi
    if ! grep -q 'incompatible versions' "$probe/log"; then
        cat "$probe/log" >&2
        exit 1
    fi
    local afl_dir
    afl_dir=$(dirname "$(find /usr/lib/afl /usr/local/lib/afl -name afl-gcc-pass.so 2>/dev/null | head -n 1)")
    local loader=$campaign/afl-path
    rm -rf "$loader"
    mkdir -p "$loader"
    for file in "$afl_dir"/*; do
        ln -s "$file" "$loader/$(basename "$file")"
    done
    rm "$loader/afl-gcc-pass.so"
    g++ -O2 -shared -fPIC -DREAL_PLUGIN="\"$afl_dir/afl-gcc-pass.so\"" \
        "$root/fuzz/gcc_plugin_loader.cpp" -o "$loader/afl-gcc-pass.so"
    export AFL_PATH=$loader
    AFL_QUIET=1 afl-g++-fast "$probe/probe.cpp" -o "$probe/probe"
    echo "afl-g++-fast: the plugin is loaded through $loader/afl-gcc-pass.so"
}

echo "== building (afl-g++-fast, and the sanitizer build)"
use_afl_compiler
export AFL_QUIET=1
CC=afl-gcc-fast CXX=afl-g++-fast cmake -S "$root" -B "$campaign/afl" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQLM_FUZZ=ON >"$campaign/afl.log"
cmake --build "$campaign/afl" -j "$jobs" --target "${chosen[@]}" >>"$campaign/afl.log"
unset AFL_QUIET
cmake -S "$root" -B "$campaign/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLM_SANITIZE=ON -DQLM_FUZZ=ON \
    >"$campaign/asan.log"
cmake --build "$campaign/asan" -j "$jobs" --target "${chosen[@]}" >>"$campaign/asan.log"

# The fuzzer's own settings: no screen, a machine it shares (no binding to
# cores, no demand on the CPU governor), and crashes however the system
# reports them.
export AFL_NO_UI=1 AFL_NO_AFFINITY=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# The C locale: the console passes the Shift-JIS text as it stands, as on a
# Shift-JIS terminal, instead of converting every screen for the locale.
export LC_ALL=C
status=0
summary=()

for name in "${chosen[@]}"; do
    work=$campaign/$name
    rm -rf "$work"
    mkdir -p "$work/seeds" "$work/replay"
    # The harness's scratch files on a memory file system where there is
    # one: a connection makes and removes several files per input.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        scratch=$(mktemp -d /dev/shm/qlm-campaign.XXXXXX)
    else
        scratch=$work/tmp
        mkdir -p "$scratch"
    fi
    cp "$root/fuzz/corpus/$name"/* "$work/seeds/"
    if [ -d "$root/tests/fuzz_regressions/$name" ]; then
        for input in "$root/tests/fuzz_regressions/$name"/*; do
            cp "$input" "$work/seeds/regression_$(basename "$input")"
        done
    fi
    echo "== $name: $cores afl-fuzz for $seconds s"
    pids=()
    for ((n = 0; n < cores; n++)); do
        role=(-S "s$n")
        [ "$n" -eq 0 ] && role=(-M main)
        TMPDIR=$scratch afl-fuzz "${role[@]}" -i "$work/seeds" -o "$work/findings" -x "$root/fuzz/qlm.dict" \
            -m none -V "$seconds" -- "$campaign/afl/fuzz/$name" >"$work/afl-$n.log" 2>&1 &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || { echo "afl-fuzz failed; see $work/afl-*.log" >&2; status=1; }
    done

    # The figures of every instance, added up.
    figures=$(awk -F' *: *' '
        $1 == "execs_done" { execs += $2 }
        $1 == "run_time" { time += $2 }
        $1 == "edges_found" && $2 > edges { edges = $2 }
        $1 == "bitmap_cvg" { sub(/%/, "", $2); if ($2 > cover) cover = $2 }
        $1 == "saved_crashes" { crashes += $2 }
        $1 == "saved_hangs" { hangs += $2 }
        $1 == "corpus_count" && $2 > queue { queue = $2 }
        $1 == "stability" { sub(/%/, "", $2); if (seen++ == 0 || $2 < stability) stability = $2 }
        END {
            rate = time > 0 ? execs / time : 0
            format = "%d inputs executed, %.0f inputs a second per core, %d edges found (%.2f%% of the map), "
            format = format "queue %d, stability %.2f%% at least, %d crashes and %d hangs saved"
            printf format, execs, rate, edges, cover, queue, stability, crashes, hangs
        }' "$work"/findings/*/fuzzer_stats)

    # Every queue entry, crash and hang once, through the sanitizer build,
    # in as many parts as there are cores.
    distinct=0
    for kind in queue crashes hangs; do
        for input in "$work"/findings/*/"$kind"/id:*; do
            [ -f "$input" ] || continue
            instance=$(basename "$(dirname "$(dirname "$input")")")
            sum=$(cksum <"$input" | tr ' ' '_')
            [ -e "$work/replay/seen.$sum" ] && continue
            : >"$work/replay/seen.$sum"
            part=$((distinct % cores))
            distinct=$((distinct + 1))
            mkdir -p "$work/replay/part$part"
            cp "$input" "$work/replay/part$part/${kind}_${instance}_$(basename "$input" | cut -d, -f1)"
        done
    done
    pids=()
    for part in "$work"/replay/part*; do
        [ -d "$part" ] || continue
        TMPDIR=$scratch sh "$root/fuzz/replay.sh" "$campaign/asan/fuzz/$name" "$part" >"$part.log" 2>&1 &
        pids+=($!)
    done
    replay_status=0
    for pid in "${pids[@]}"; do
        wait "$pid" || replay_status=1
    done
    replayed=$(find "$work"/replay/part*/ -type f 2>/dev/null | wc -l)
    failures=$(cat "$work"/replay/part*.log 2>/dev/null | grep -c '^FAILED' || true)
    if [ "$replay_status" -ne 0 ] || [ "$failures" -ne 0 ]; then
        grep -h -A 30 '^FAILED' "$work"/replay/part*.log | head -n 200
        status=1
    fi
    line="$name: $figures; $replayed distinct inputs replayed under the sanitizers, $failures failed"
    echo "$line"
    summary+=("$line")
    rm -rf "$scratch"
done

echo "== campaign of $seconds s on $cores cores"
printf '%s\n' "${summary[@]}"
exit "$status"
