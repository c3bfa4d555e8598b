#!/usr/bin/env python3
"""Benchmark of qlm on generated captures of both shapes and growing size.

For each shape (the mixed visit and the dense one, qlm_capture_generator
--dense) and each size (5, 10, 20 and 100 MB by default) it generates a
capture and measures, in one run, side by side, in rounds that run each
figure of each size of the shape once in turn (the median of the rounds is
taken):

  - the floor: qlm_line_scan, a read of the capture in 64 KiB blocks with a
    memchr per line (built with the programs);
  - the time to the main prompt (pre-scan and login replay), keys "@ Y";
  - a whole BN walk, RET for every message;
  - a whole FN walk, RET for every file board;
  - the time to the main prompt over the same capture saved in UTF-8;
  - the whole BN walk with LANG=C.UTF-8 (the screen converted to UTF-8);
  - the peak memory (maximum resident set) of every run.

It prints each figure as a ratio to its floor (the main prompt to the line
scan, each walk to the main prompt on the same capture), how each figure
grows from the smallest to the largest capture, and the goals:

  - the main prompt within 2x of the line scan on every capture;
  - the whole BN walk within 4x of the main prompt on every capture;
  - every walk linear in the capture's size (largest over the 10 MB capture
    between 0.8 and 1.25 times the size ratio, 8x to 12.5x for 100 MB). Each
    growth is taken over the time that depends on the capture: the time of
    the same run on a 64 KiB capture of the shape (process start, the
    definition file, the run folder) is taken off both figures first. The
    line scan's own growth is printed beside it: on a machine whose programs
    run faster per byte the longer they run (clock boost, caches), even the
    floor grows less than the size ratio;
  - the main prompt growing no faster than linear (at most 1.25 times the
    size ratio). It is not held to the lower bound: start-up is not a walk,
    and a capture whose chat outgrows the set of first lines pays once for
    sorting its entries out through work files, which the 64 KiB capture
    does not; that cost makes the growth smaller, never larger. Each walk
    includes the start-up and is held to both bounds;
  - the peak memory of the main prompt, BN and FN within 1 MB from the
    smallest to the largest capture, on both shapes;
  - the main prompt over the UTF-8 capture within 1.5x of the main prompt
    over the Shift-JIS one, with its peak memory within 1 MB from the
    smallest to the largest capture;
  - the BN walk with LANG=C.UTF-8 within 1.25x of the BN walk in the C
    locale, on both shapes.

It exits 1 when a goal is missed. Not a test: it is run by hand (or by a
CI job that chooses to), on a machine as quiet as can be had. Every run is
kept on one processor (the last this one may use, or --cpu), so that the
floor and the program meet the same core and no run moves between cores.

Usage: python3 bench/benchmark.py [--build DIR] [--sizes 5,10,20,100]
                                  [--repeat N] [--work DIR] [--keep] [--cpu N]
Without --build it configures and builds an optimised tree in build-bench.
"""

import argparse
import os
import random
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
#NET(BENCHU8)
LOG名→BENCHU8.LOG
ID頭文字→AB
ｺﾝﾊﾞｰﾀ名→CNV
#END
"""
CAPABILITIES = "MAIL ENTER RES GATHER LAST UP DOWN PROF\n"
QUIT = "@\nY\n"
SHAPES = {"mixed": [], "dense": ["--dense"]}
PROGRAMS = ["qlm", "qlm_capture_generator", "qlm_line_scan"]
FIGURES = ["line scan", "main prompt", "BN walk", "FN walk", "UTF-8 prompt", "BN in UTF-8"]
# The capture whose runs give the fixed cost of each figure.
FIXED_SIZE = "64K"
FLOOR = {"main prompt": "line scan", "BN walk": "main prompt", "FN walk": "main prompt",
         "UTF-8 prompt": "main prompt", "BN in UTF-8": "BN walk"}
# The environment of a run whose screen is converted to UTF-8.
UTF8_LOCALE = {"LANG": "C.UTF-8"}


def build(build_dir):
    """Configures and builds an optimised tree unless it holds the programs."""
    if not all(os.path.exists(os.path.join(build_dir, p)) for p in PROGRAMS):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "-j", "6", "--target"] + PROGRAMS, check=True)
    return [os.path.join(build_dir, p) for p in PROGRAMS]


def timed(argv, cwd, stdin_path=None, locale=None):
    """Runs a program; returns (seconds, peak resident memory in KiB, status).

    The program runs under /usr/bin/time, whose own small process is the one
    that forks: a child forked from this interpreter would report the
    interpreter's memory as its peak. Every figure, the floor included, pays
    the same small cost of that extra program. A locale given replaces the
    C locale of the benchmark for the run."""
    env = None
    if locale is not None:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
        env.update(locale)
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        with open(stdin_path or os.devnull, "rb") as stdin, open(os.devnull, "wb") as stdout:
            start = time.perf_counter()
            status = subprocess.call(["/usr/bin/time", "-q", "-f", "%M", "-o", rss.name] + argv, cwd=cwd,
                                     stdin=stdin, stdout=stdout, stderr=subprocess.STDOUT, env=env)
            seconds = time.perf_counter() - start
        peak = int(rss.read().split()[-1])
    return seconds, peak, status


def medians_of(repeat, runs):
    """Each figure's median time and largest peak memory over repeated
    rounds, each round running every figure once in turn, after two rounds
    that are not counted: on a machine that slows its processor down when
    idle, the first runs take longer than the ones after them. Taking the
    figures in turn, rather than each one's runs together, measures a figure
    and its floor under the same state of the machine, whose speed drifts
    over seconds on a shared host. The runs are keyed by size and figure;
    each round takes the sizes in an order of its own (the figures of a size
    stay together, in their order), so that no size always runs right after
    the largest one and meets what the system still does for it."""
    results = {key: [] for key in runs}
    sizes = list(dict.fromkeys(size for size, _ in runs))
    for round_ in range(2 + repeat):
        order = sizes[:]
        random.Random(round_).shuffle(order)
        for size in order:
            for key in (key for key in runs if key[0] == size):
                result = runs[key]()
                if result[2] != 0:
                    raise RuntimeError("%s %s: a run ended with status %d" % (key[0], key[1], result[2]))
                if round_ >= 2:
                    results[key].append(result)
    return {key: (statistics.median(r[0] for r in rs), max(r[1] for r in rs)) for key, rs in results.items()}


def prepare(work, shape, size, generator):
    """Lays out a run folder with a generated capture of the size (a number
    of MB, or a text such as 64K); returns its counts."""
    size = "%dM" % size if isinstance(size, int) else size
    folder = os.path.join(work, "%s-%sB" % (shape, size))
    os.makedirs(os.path.join(folder, "tmp"), exist_ok=True)
    os.makedirs(os.path.join(folder, "txt"), exist_ok=True)
    with open(os.path.join(folder, "QLM.DEF"), "wb") as f:
        f.write(DEFINITION.replace("\n", "\r\n").encode("cp932"))
    with open(os.path.join(folder, "CNV.DAT"), "wb") as f:
        f.write(CAPABILITIES.encode("ascii"))
    capture = os.path.join(folder, "BENCH.LOG")
    out = subprocess.run([generator, size, capture] + SHAPES[shape], check=True,
                         capture_output=True, text=True)
    words = out.stdout.split()
    counts = {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2)}
    # The same capture as a terminal of today saves it, in UTF-8.
    with open(capture, "rb") as f:
        text = f.read().decode("cp932")
    with open(os.path.join(folder, "BENCHU8.LOG"), "wb") as f:
        f.write(text.encode("utf-8"))
    return folder, capture, counts


def keys_file(folder, name, keys):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(keys.encode("ascii"))
    return path


def measure(shape, sizes, work, programs, repeat):
    """Every figure of every size of the shape, in the same rounds: a growth
    from one size to another is then also taken between runs made under the
    same state of the machine, and no capture stays in the processor's cache
    from one of its runs to the next, since the runs of the others come
    between them."""
    qlm, generator, line_scan = programs
    counts, runs, captures = {}, {}, []
    for size in sizes:
        folder, capture, counts[size] = prepare(work, shape, size, generator)
        captures.append(capture)
        # Warm the page cache so that every figure reads the capture from memory.
        timed([line_scan, capture], folder)
        keys = {
            "main prompt": QUIT,
            "BN walk": "BN\n" + "\n" * counts[size]["messages"] + QUIT,
            "FN walk": "FN\n" + "\n" * counts[size]["fileBoards"] + QUIT,
        }
        runs[size, "line scan"] = lambda capture=capture, folder=folder: timed([line_scan, capture], folder)
        for name, text in keys.items():
            path = keys_file(folder, name.replace(" ", "_") + ".keys", text)
            runs[size, name] = lambda path=path, folder=folder: timed([qlm, "BENCH"], folder, path)
        quit_path = keys_file(folder, "main_prompt.keys", keys["main prompt"])
        walk_path = keys_file(folder, "BN_walk.keys", keys["BN walk"])
        runs[size, "UTF-8 prompt"] = lambda path=quit_path, folder=folder: timed([qlm, "BENCHU8"], folder, path)
        runs[size, "BN in UTF-8"] = lambda path=walk_path, folder=folder: timed([qlm, "BENCH"], folder, path,
                                                                               UTF8_LOCALE)
    medians = medians_of(repeat, runs)
    # Only the captures are kept for a later look; they are made again next time.
    for capture in captures:
        os.remove(capture)
        os.remove(os.path.join(os.path.dirname(capture), "BENCHU8.LOG"))
    figures = {size: {"counts": counts[size]} for size in sizes}
    for (size, name), figure in medians.items():
        figures[size][name] = figure
    return figures


def net_growth(figures, name, base, large):
    """How a figure grows from the base size to the large one, the time of
    the same run on the smallest capture taken off both."""
    fixed = figures[FIXED_SIZE][name][0]
    return (figures[large][name][0] - fixed) / max(figures[base][name][0] - fixed, 1e-9)


def report(sizes, results):
    ok = True
    small, large = sizes[0], sizes[-1]
    base = 10 if 10 in sizes and large > 10 else (sizes[-2] if len(sizes) >= 2 else large)
    for shape in results:
        print()
        print("shape %s" % shape)
        print("  %-8s %9s %7s %8s %9s %8s" % ("size", "messages", "mails", "fileBrds", "files", "chat"))
        for size in sizes:
            c = results[shape][size]["counts"]
            print("  %-8s %9d %7d %8d %9d %8d" % ("%d MB" % size, c["messages"], c["mails"], c["fileBoards"],
                                                 c["files"], c.get("chatEntries", 0)))
        print("  %-12s %-7s %9s %-16s %10s" % ("figure", "size", "seconds", "ratio to floor", "peak KiB"))
        for name in FIGURES:
            for size in sizes:
                seconds, peak = results[shape][size][name]
                if name in FLOOR:
                    ratio = "%.2fx %s" % (seconds / results[shape][size][FLOOR[name]][0], FLOOR[name])
                else:
                    ratio = "(floor)"
                print("  %-12s %-7s %9.3f %-24s %8d" % (name, "%d MB" % size, seconds, ratio, peak))
        print("  fixed cost (the same runs on a %s capture):" % FIXED_SIZE)
        for name in FIGURES:
            print("    %-12s %9.3f" % (name, results[shape][FIXED_SIZE][name][0]))
        print("  growth %d MB -> %d MB:" % (small, large))
        for name in FIGURES:
            t0, m0 = results[shape][small][name]
            t1, m1 = results[shape][large][name]
            tb = results[shape][base][name][0]
            print("    %-12s time x%.1f (x%.1f from %d MB; x%.1f without the fixed cost), peak memory %+d KiB"
                  % (name, t1 / t0, t1 / tb, base, net_growth(results[shape], name, base, large), m1 - m0))
    print()
    print("goals:")

    def goal(good, text):
        nonlocal ok
        ok &= good
        print("  %-4s %s" % ("ok" if good else "MISS", text))

    for shape in results:
        r = results[shape]
        worst = max(sizes, key=lambda s: r[s]["main prompt"][0] / r[s]["line scan"][0])
        ratio = r[worst]["main prompt"][0] / r[worst]["line scan"][0]
        goal(ratio <= 2.0, "%s: main prompt at most %.2fx the line scan (%d MB; goal: within 2x)"
             % (shape, ratio, worst))
        worst = max(sizes, key=lambda s: r[s]["BN walk"][0] / r[s]["main prompt"][0])
        ratio = r[worst]["BN walk"][0] / r[worst]["main prompt"][0]
        goal(ratio <= 4.0, "%s: BN walk at most %.2fx the main prompt (%d MB; goal: within 4x)"
             % (shape, ratio, worst))
        if large > base:
            expected = large / base
            floor = net_growth(r, "line scan", base, large)
            for name in ["main prompt", "BN walk", "FN walk"]:
                growth = net_growth(r, name, base, large)
                highest = 1.25 * expected
                # Start-up is held to the upper bound only (see above).
                lowest = 0.0 if name == "main prompt" else 0.8 * expected
                bounds = ("linear, %.1fx to %.1fx" % (lowest, highest) if lowest > 0
                          else "no faster than linear, at most %.1fx" % highest)
                goal(lowest <= growth <= highest,
                     "%s: %s grows x%.1f from %d MB to %d MB without the fixed cost (goal: %s; the line scan "
                     "grows x%.1f)" % (shape, name, growth, base, large, bounds, floor))
        worst = max(sizes, key=lambda s: r[s]["UTF-8 prompt"][0] / r[s]["main prompt"][0])
        ratio = r[worst]["UTF-8 prompt"][0] / r[worst]["main prompt"][0]
        goal(ratio <= 1.5, "%s: main prompt over the UTF-8 capture at most %.2fx the Shift-JIS one (%d MB; "
             "goal: within 1.5x)" % (shape, ratio, worst))
        worst = max(sizes, key=lambda s: r[s]["BN in UTF-8"][0] / r[s]["BN walk"][0])
        ratio = r[worst]["BN in UTF-8"][0] / r[worst]["BN walk"][0]
        goal(ratio <= 1.25, "%s: BN walk with LANG=C.UTF-8 at most %.2fx the C locale (%d MB; goal: within "
             "1.25x)" % (shape, ratio, worst))
        for name in ["main prompt", "BN walk", "FN walk", "UTF-8 prompt"]:
            delta = r[large][name][1] - r[small][name][1]
            goal(abs(delta) <= 1024, "%s: %s peak memory %+d KiB from %d MB to %d MB (goal: within 1024 KiB)"
                 % (shape, name, delta, small, large))
    return ok


def main():
    parser = argparse.ArgumentParser(description="qlm benchmark on generated captures")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--sizes", default="5,10,20,100")
    parser.add_argument("--shapes", default="mixed,dense")
    parser.add_argument("--repeat", type=int, default=21)
    parser.add_argument("--work", default=None)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--cpu", type=int, default=None)
    args = parser.parse_args()
    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    sizes = sorted(int(s) for s in args.sizes.split(","))
    programs = build(os.path.abspath(args.build))
    work = args.work or tempfile.mkdtemp(prefix="qlm-bench-")
    os.environ["LC_ALL"] = "C"
    print("load before: %s (runs on processor %d)" % (open("/proc/loadavg").read().strip(), cpu), flush=True)
    results = {}
    try:
        for shape in args.shapes.split(","):
            print("measuring %s ..." % shape, file=sys.stderr, flush=True)
            results[shape] = measure(shape, [FIXED_SIZE] + sizes, work, programs, args.repeat)
    finally:
        if not args.keep and args.work is None:
            shutil.rmtree(work, ignore_errors=True)
    ok = report(sizes, results)
    print("load after: %s" % open("/proc/loadavg").read().strip())
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
