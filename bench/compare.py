#!/usr/bin/env python3
"""Byte comparison of two qlm builds on the same captures and key scripts.

Each capture (generated in both shapes and several sizes, plus the demo
captures) is replayed by both programs in two copies of one run folder with
the same keys: a BN walk with replies (R, W, M), rereads, backward steps and
board skips; M with a reply to a mail; BL and a board's N; FN with downloads;
F and N on a board; G with a statement; O with a last word. What each program
printed, every file it left in the text directory (request file, body
files) and the chat, last-word and board list files as they stood while the
first reply was edited are compared byte for byte.

Usage: python3 bench/compare.py REFERENCE_QLM QLM [--generator PATH]
                                [--sizes 5,20,100] [--work DIR] [--keep]
Exits 1 when any byte differs.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DEFINITION = """#INSTALL
ﾓｱｽｲｯﾁ→0
ｴﾃﾞｨﾀ名→sh snap.sh
#END
#DIRECTORY
ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/
TMPﾃﾞｨﾚｸﾄﾘ→tmp/
#END
#NET(BENCH)
LOG名→BENCH.LOG
ID頭文字→AB
ｺﾝﾊﾞｰﾀ名→CNV
ｻｲﾝｱｯﾌﾟ→-- sign --
#END
"""
CAPABILITIES = "MAIL ENTER RES GATHER LAST UP DOWN PROF\n"
# The editor: keeps the first view of the temporary files it finds and adds
# a line to the body, as a user would.
SNAP = """#!/bin/sh
if [ ! -d snap ]; then
    mkdir snap
    for f in tmp/*/GATHER.\\$\\$\\$ tmp/*/LAST.\\$\\$\\$ tmp/*/BOARD.\\$\\$\\$; do
        [ -f "$f" ] && cp "$f" snap/
    done
fi
printf 'answer\\r\\n' >> "$1"
"""


def counts_of(output):
    words = output.split()
    return {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2)}


def bn_keys(messages):
    keys = ["BN"]
    for i in range(messages):
        if i % 211 == 5:
            keys += ["R", "Re", ""]
        if i % 307 == 7:
            keys += ["W", "1", "", "W"]
        if i % 401 == 9:
            keys += ["M", "", "N"]
        if i % 503 == 11:
            keys += ["L"]
        if i % 601 == 13:
            keys += ["-", "", "+"]
        if i % 1009 == 17:
            keys += ["0"]
        keys.append("")
    return keys + [""] * 20


def session_keys(counts):
    keys = bn_keys(counts["messages"])
    keys += ["M"] + ["R", "", ""] + [""] * (counts["mails"] + 2)
    keys += ["BL", "B", "1", "N"] + [""] * 40 + ["0"]
    fn = ["FN"]
    for board in range(counts["fileBoards"]):
        fn += ["D", "D", "0", "?", "D", "Q"] if board % 3 == 0 else [""]
    keys += fn + [""] * 3
    keys += ["F", "1", "N", "0", "0", "G", "hello", "", "O", "Y", "bye", "@", "Y"]
    return "\n".join(keys) + "\n"


def lay_out(folder, capture):
    os.makedirs(os.path.join(folder, "txt"))
    os.makedirs(os.path.join(folder, "tmp"))
    with open(os.path.join(folder, "QLM.DEF"), "wb") as f:
        f.write(DEFINITION.replace("\n", "\r\n").encode("cp932"))
    with open(os.path.join(folder, "CNV.DAT"), "wb") as f:
        f.write(CAPABILITIES.encode("ascii"))
    with open(os.path.join(folder, "snap.sh"), "w") as f:
        f.write(SNAP)
    shutil.copyfile(capture, os.path.join(folder, "BENCH.LOG"))


def replay(qlm, folder, keys):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C", "HOME": folder}
    with open(os.path.join(folder, "keys"), "w") as f:
        f.write(keys)
    with open(os.path.join(folder, "keys"), "rb") as stdin, open(os.path.join(folder, "screen"), "wb") as out:
        status = subprocess.call([qlm, "BENCH"], cwd=folder, stdin=stdin, stdout=out, stderr=subprocess.STDOUT,
                                 env=env)
    return status


def files_under(folder, sub):
    top = os.path.join(folder, sub)
    if not os.path.isdir(top):
        return []
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(top) for n in names)


def compare(reference, qlm, capture, counts, work, name):
    keys = session_keys(counts)
    folders = []
    statuses = []
    for which, program in (("ref", reference), ("new", qlm)):
        folder = os.path.join(work, name, which)
        lay_out(folder, capture)
        statuses.append(replay(program, folder, keys))
        folders.append(folder)
    problems = []
    if statuses[0] != statuses[1]:
        problems.append("exit status %d / %d" % tuple(statuses))
    names = ["screen"] + sorted(set(files_under(folders[0], "txt") + files_under(folders[0], "snap") +
                                    files_under(folders[1], "txt") + files_under(folders[1], "snap")))
    for rel in names:
        a, b = (os.path.join(f, rel) for f in folders)
        if not (os.path.exists(a) and os.path.exists(b)):
            problems.append("%s only in %s" % (rel, "ref" if os.path.exists(a) else "new"))
        elif not filecmp.cmp(a, b, shallow=False):
            problems.append("%s differs" % rel)
    leftovers = [p for f in folders for p in files_under(f, "tmp")]
    if leftovers:
        problems.append("left in tmp: %s" % leftovers[:3])
    screen = os.path.getsize(os.path.join(folders[0], "screen"))
    bodies = len([n for n in files_under(folders[0], "txt") if n.endswith(".TXT")])
    status = "same" if not problems else "DIFFERENT: " + "; ".join(problems)
    print("%-22s exit %d, screen %10d bytes, %4d body files, %d files compared: %s"
          % (name, statuses[0], screen, bodies, len(names), status), flush=True)
    return not problems


def main():
    parser = argparse.ArgumentParser(description="byte comparison of two qlm builds")
    parser.add_argument("reference")
    parser.add_argument("qlm")
    parser.add_argument("--generator", default=os.path.join(ROOT, "build", "qlm_capture_generator"))
    parser.add_argument("--sizes", default="5,20,100")
    parser.add_argument("--work", default=None)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="qlm-compare-")
    captures = []
    try:
        os.makedirs(os.path.join(work, "captures"), exist_ok=True)
        shapes = [("mixed", []), ("colour", ["--colour"]), ("dense", ["--dense"])]
        plan = [("%s-64K-%d" % (shape, seed), "64K", options + ["--seed", str(seed)])
                for shape, options in shapes for seed in (1, 2)]
        plan += [("%s-%sMB" % (shape, size), "%sM" % size, options)
                 for size in args.sizes.split(",") for shape, options in shapes if shape != "colour"]
        for name, size, options in plan:
            path = os.path.join(work, "captures", name + ".LOG")
            out = subprocess.run([args.generator, size, path] + options, check=True, capture_output=True,
                                 text=True).stdout
            captures.append((name, path, counts_of(out)))
        for demo in sorted(os.listdir(os.path.join(ROOT, "demo", "logs"))):
            counts = {"messages": 20, "mails": 5, "fileBoards": 5}
            captures.append(("demo-" + demo, os.path.join(ROOT, "demo", "logs", demo), counts))
        ok = True
        for name, path, counts in captures:
            ok &= compare(os.path.abspath(args.reference), os.path.abspath(args.qlm), path, counts, work, name)
            if not args.keep:
                shutil.rmtree(os.path.join(work, name), ignore_errors=True)
        print("all the same" if ok else "DIFFERENCES FOUND")
        return 0 if ok else 1
    finally:
        if not args.keep and args.work is None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
