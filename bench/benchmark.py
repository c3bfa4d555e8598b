#!/usr/bin/env python3
"""Benchmark of qlm on generated captures of growing size.

For each size (1, 10 and 100 MB by default) it generates a capture with
qlm_capture_generator and measures, in one run, side by side:

  - the time to the main prompt (pre-scan and login replay), keys "@ Y";
  - a whole BN walk, RET for every message;
  - a whole FN walk, RET for every file board;
  - the peak memory (maximum resident set) of each of these runs;
  - as the reference on the same file: `grep -c` and `cat > /dev/null`.

It prints each qlm time as a ratio to `grep -c`, how each figure grows from
the smallest to the largest capture, and whether the goals hold: the main
prompt on the largest capture within 3x of `grep -c`, every walk linear in
the capture's size (100 MB over 10 MB between 8x and 12x), and the peak
memory of every run the same within 1 MB from the smallest to the largest.

Usage: python3 bench/benchmark.py [--build DIR] [--sizes 1,10,100]
                                  [--repeat N] [--work DIR] [--keep]
Without --build it configures and builds an optimised tree in build-bench.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The definition file and the converter's capability file of the benchmark
# net: no paging, every request kind allowed, work files in the run folder.
DEFINITION = """#INSTALL
ﾓｱｽｲｯﾁ→0
ｴﾃﾞｨﾀ名→true
#END
#DIRECTORY
ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/
TMPﾃﾞｨﾚｸﾄﾘ→tmp/
#END
#NET(BENCH)
LOG名→BENCH.LOG
ID頭文字→AB
ｺﾝﾊﾞｰﾀ名→CNV
#END
"""
CAPABILITIES = "MAIL ENTER RES GATHER LAST UP DOWN PROF\n"
QUIT = "@\nY\n"


def build(build_dir):
    """Configures and builds an optimised tree unless it holds the programs."""
    qlm = os.path.join(build_dir, "qlm")
    generator = os.path.join(build_dir, "qlm_capture_generator")
    if not (os.path.exists(qlm) and os.path.exists(generator)):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2),
                        "--target", "qlm", "qlm_capture_generator"], check=True)
    return qlm, generator


def timed(argv, cwd, stdin_path=None, stdout_path=os.devnull):
    """Runs a program; returns (seconds, peak resident memory in KiB, status).

    The program runs under /usr/bin/time, whose own small process is the one
    that forks: a child forked from this interpreter would report the
    interpreter's memory as its peak. Every figure, the references included,
    pays the same small cost of that extra program."""
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        with open(stdin_path or os.devnull, "rb") as stdin, open(stdout_path, "wb") as stdout:
            start = time.perf_counter()
            status = subprocess.call(["/usr/bin/time", "-q", "-f", "%M", "-o", rss.name] + argv, cwd=cwd,
                                     stdin=stdin, stdout=stdout, stderr=subprocess.STDOUT)
            seconds = time.perf_counter() - start
        peak = int(rss.read().split()[-1])
    return seconds, peak, status


def best_of(repeat, run):
    """The median time and the largest peak memory of repeated runs."""
    results = [run() for _ in range(repeat)]
    for _, _, status in results:
        if status != 0:
            raise RuntimeError("a run ended with status %d" % status)
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def prepare(work, size_mb, generator):
    """Lays out a run folder with a generated capture; returns its counts."""
    folder = os.path.join(work, "%dMB" % size_mb)
    os.makedirs(os.path.join(folder, "tmp"), exist_ok=True)
    os.makedirs(os.path.join(folder, "txt"), exist_ok=True)
    with open(os.path.join(folder, "QLM.DEF"), "wb") as f:
        f.write(DEFINITION.replace("\n", "\r\n").encode("cp932"))
    with open(os.path.join(folder, "CNV.DAT"), "wb") as f:
        f.write(CAPABILITIES.encode("ascii"))
    capture = os.path.join(folder, "BENCH.LOG")
    out = subprocess.run([generator, "%dM" % size_mb, capture], check=True, capture_output=True, text=True)
    words = out.stdout.split()
    counts = {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2)}
    return folder, capture, counts


def keys_file(folder, name, keys):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(keys.encode("ascii"))
    return path


def measure(size_mb, work, qlm, generator, repeat):
    folder, capture, counts = prepare(work, size_mb, generator)
    # Warm the page cache so that every figure reads the capture from memory.
    timed(["cat", capture], folder)
    figures = {"counts": counts}
    # grep's output goes to a file: writing to /dev/null lets GNU grep stop
    # at the first match.
    counted = os.path.join(folder, "grep.out")
    figures["grep -c"] = best_of(repeat, lambda: timed(["grep", "-c", "Read subjects", capture], folder,
                                                       stdout_path=counted))
    figures["cat"] = best_of(repeat, lambda: timed(["cat", capture], folder))
    runs = {
        "main prompt": QUIT,
        "BN walk": "BN\n" + "\n" * counts["messages"] + QUIT,
        "FN walk": "FN\n" + "\n" * counts["fileBoards"] + QUIT,
    }
    env_cmd = [qlm, "BENCH"]
    for name, keys in runs.items():
        path = keys_file(folder, name.replace(" ", "_") + ".keys", keys)
        figures[name] = best_of(repeat, lambda path=path: timed(env_cmd, folder, path))
    return figures


def main():
    parser = argparse.ArgumentParser(description="qlm benchmark on generated captures")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--work", default=None)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    qlm, generator = build(os.path.abspath(args.build))
    work = args.work or tempfile.mkdtemp(prefix="qlm-bench-")
    os.environ["LC_ALL"] = "C"
    results = {}
    try:
        for size in sizes:
            print("measuring %d MB ..." % size, file=sys.stderr, flush=True)
            results[size] = measure(size, work, qlm, generator, args.repeat)
    finally:
        if not args.keep and args.work is None:
            shutil.rmtree(work, ignore_errors=True)
    report(sizes, results)


def report(sizes, results):
    names = ["grep -c", "cat", "main prompt", "BN walk", "FN walk"]
    print()
    print("%-12s %8s %8s %8s %10s %9s" % ("size", "messages", "mails", "fileBrds", "files", ""))
    for size in sizes:
        c = results[size]["counts"]
        print("%-12s %8d %8d %8d %10d" % ("%d MB" % size, c["messages"], c["mails"], c["fileBoards"], c["files"]))
    print()
    print("%-12s %-8s %10s %12s %12s" % ("figure", "size", "seconds", "x grep -c", "peak KiB"))
    for name in names:
        for size in sizes:
            seconds, peak = results[size][name]
            ratio = seconds / results[size]["grep -c"][0]
            print("%-12s %-8s %10.3f %12.1f %12d" % (name, "%d MB" % size, seconds, ratio, peak))
    print()
    small, large = sizes[0], sizes[-1]
    print("growth %d MB -> %d MB (time, peak memory):" % (small, large))
    for name in names:
        t0, m0 = results[small][name]
        t1, m1 = results[large][name]
        line = "  %-12s time x%.1f, memory %+d KiB" % (name, t1 / t0, m1 - m0)
        if len(sizes) >= 2:
            mid = sizes[-2]
            line += ", time %d MB -> %d MB x%.1f" % (mid, large, t1 / results[mid][name][0])
        print(line)
    print()
    print("goals:")
    ok = True
    ratio = results[large]["main prompt"][0] / results[large]["grep -c"][0]
    good = ratio <= 3.0
    ok &= good
    print("  %-4s main prompt on %d MB is %.1fx grep -c (goal: within 3x)" % ("ok" if good else "MISS", large, ratio))
    if len(sizes) >= 2:
        mid = sizes[-2]
        for name in ["BN walk", "FN walk"]:
            growth = results[large][name][0] / results[mid][name][0]
            expected = large / mid
            good = 0.8 * expected <= growth <= 1.2 * expected
            ok &= good
            print("  %-4s %s grows x%.1f from %d MB to %d MB (goal: linear, %.0fx to %.0fx)"
                  % ("ok" if good else "MISS", name, growth, mid, large, 0.8 * expected, 1.2 * expected))
    for name in ["main prompt", "BN walk", "FN walk"]:
        delta = results[large][name][1] - results[small][name][1]
        good = abs(delta) <= 1024
        ok &= good
        print("  %-4s %s peak memory %+d KiB from %d MB to %d MB (goal: within 1024 KiB)"
              % ("ok" if good else "MISS", name, delta, small, large))
    return ok


if __name__ == "__main__":
    main()
