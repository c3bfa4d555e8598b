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

With --utf8 every capture is replayed as its UTF-8 twin (as benchmark.py
makes it; --bom puts a byte-order mark before it, --lf makes its line ends
LF alone), with the net's capture named UTF-8 so that a mutated twin is
still read as one; the mutations are then made in the twin's bytes.

The small captures are also replayed mutated, as a damaged or unusual
capture would come: bytes flipped, bytes inserted (line ends, blanks, escape
and control bytes, lead bytes and others), runs of bytes cut out, and lines
that begin with a blank and hold a chat or last-word rule planted after a
line end, most of them within a chat screen. A way of reading that holds
only on well-formed captures shows there.

Usage: python3 bench/compare.py REFERENCE_QLM QLM [--generator PATH]
                                [--sizes 5,20,100] [--mutants 4] [--seed 1]
                                [--utf8 [--bom] [--lf]]
                                [--only TEXT] [--work DIR] [--keep]
Exits 1 when any byte differs, or when a run does not end.
"""

import argparse
import filecmp
import os
import random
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


# A replay that runs longer than this has hung.
REPLAY_TIMEOUT = 300

# The kinds of mutation, each applied on its own and all together.
MUTATIONS = ("flip", "insert", "cut", "rule")
# Bytes that mean something to the reading: line ends, blanks, the rule's
# dash, ESC and the colour sequence's bytes, controls, Shift-JIS lead bytes,
# 8-bit controls and the page prompt's colon.
TELLING_BYTES = b"\r\n \t-[m:>#\x1b\x00\x07\x08\x0e\x7f\x80\x81\x82\x83\x9b\x9d\xe0\xfc"
CHAT_TITLE_TEXTS = ("Gather world", "時差チャット", "時間差チャット")
# The chat titles in the set of the captures replayed.
CHAT_TITLES = [t.encode("cp932") for t in CHAT_TITLE_TEXTS]
# The line the definition gains for a net whose captures are UTF-8 twins.
UTF8_NET = "LOG文字コード→UTF-8\n"
PLANTED_RULES = [b" " + b"-" * 71, b"  " + b"-" * 71 + b" ", b" " + b"-" * 78, b"\t" + b"-" * 71,
                 b" \x1b[33m" + b"-" * 71 + b"\x1b[m", b" " + b"-" * 70]


def line_starts(data):
    starts = [0]
    at = data.find(b"\n")
    while at >= 0:
        starts.append(at + 1)
        at = data.find(b"\n", at + 1)
    return starts


def chat_line_starts(data, starts):
    """The line starts of the few lines below each chat title."""
    near = []
    for title in CHAT_TITLES:
        at = data.find(title)
        while at >= 0:
            first = next((i for i, s in enumerate(starts) if s > at), len(starts))
            near += starts[first:first + 40]
            at = data.find(title, at + 1)
    return near


def mutate(data, kind, rng):
    """The capture with a few faults of one kind (or of all, "mixed")."""
    data = bytearray(data)
    kinds = MUTATIONS if kind == "mixed" else (kind,)
    for kind in kinds:
        if not data:
            break
        faults = rng.randint(1, 3) + len(data) // 16384
        if kind == "flip":
            for _ in range(faults):
                data[rng.randrange(len(data))] ^= rng.randrange(1, 256)
        elif kind == "insert":
            for _ in range(faults):
                at = rng.randrange(len(data) + 1)
                data[at:at] = bytes(rng.choice(TELLING_BYTES) if rng.random() < 0.8 else rng.randrange(256)
                                    for _ in range(rng.randint(1, 8)))
        elif kind == "cut":
            for _ in range(faults):
                if not data:
                    break
                at = rng.randrange(len(data))
                del data[at:at + rng.choice((1, 2, rng.randint(3, 40), rng.randint(41, 400)))]
        else:
            starts = line_starts(data)
            chat = chat_line_starts(data, starts)
            for at in sorted((rng.choice(chat if chat and rng.random() < 0.75 else starts)
                              for _ in range(faults)), reverse=True):
                data[at:at] = rng.choice(PLANTED_RULES) + b"\r\n"
    return bytes(data)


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


def twin_of(data, bom, lf):
    """The capture as a terminal of today saves it, in UTF-8; None when its
    bytes are not Shift-JIS."""
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError:
        return None
    if lf:
        text = text.replace("\r\n", "\n")
    return (b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8")


def lay_out(folder, capture, utf8):
    os.makedirs(os.path.join(folder, "txt"))
    os.makedirs(os.path.join(folder, "tmp"))
    definition = DEFINITION if not utf8 else \
        DEFINITION.replace("ｻｲﾝｱｯﾌﾟ→", UTF8_NET + "ｻｲﾝｱｯﾌﾟ→")
    with open(os.path.join(folder, "QLM.DEF"), "wb") as f:
        f.write(definition.replace("\n", "\r\n").encode("cp932"))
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
        try:
            return subprocess.call([qlm, "BENCH"], cwd=folder, stdin=stdin, stdout=out,
                                   stderr=subprocess.STDOUT, env=env, timeout=REPLAY_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None


def files_under(folder, sub):
    top = os.path.join(folder, sub)
    if not os.path.isdir(top):
        return []
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(top) for n in names)


def compare(reference, qlm, capture, counts, work, name, utf8=False):
    keys = session_keys(counts)
    folders = []
    statuses = []
    for which, program in (("ref", reference), ("new", qlm)):
        folder = os.path.join(work, name, which)
        lay_out(folder, capture, utf8)
        statuses.append(replay(program, folder, keys))
        folders.append(folder)
    problems = []
    if None in statuses:
        problems.append("no end within %d s: %s" % (REPLAY_TIMEOUT, ["ref", "new"][statuses.index(None)]))
    elif statuses[0] != statuses[1]:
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
    print("%-30s exit %s, screen %10d bytes, %4d body files, %d files compared: %s"
          % (name, statuses[0] if statuses[0] is not None else "-", screen, bodies, len(names), status), flush=True)
    return not problems


def main():
    parser = argparse.ArgumentParser(description="byte comparison of two qlm builds")
    parser.add_argument("reference")
    parser.add_argument("qlm")
    parser.add_argument("--generator", default=os.path.join(ROOT, "build", "qlm_capture_generator"))
    parser.add_argument("--sizes", default="5,20,100")
    parser.add_argument("--mutants", type=int, default=4,
                        help="mutated copies of each small capture for each kind of mutation")
    parser.add_argument("--seed", type=int, default=1, help="seed of the mutations")
    parser.add_argument("--only", default=None, help="compare only the captures whose name holds this text")
    parser.add_argument("--work", default=None)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--utf8", action="store_true", help="replay the UTF-8 twins of the captures")
    parser.add_argument("--bom", action="store_true", help="the twins begin with a byte-order mark")
    parser.add_argument("--lf", action="store_true", help="the twins end their lines with LF alone")
    args = parser.parse_args()
    if args.utf8:
        CHAT_TITLES[:] = [t.encode("utf-8") for t in CHAT_TITLE_TEXTS]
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
        if args.utf8:
            twins = []
            for name, path, counts in captures:
                with open(path, "rb") as f:
                    twin = twin_of(f.read(), args.bom, args.lf)
                if twin is None:
                    print("%-30s not Shift-JIS, left out" % name)
                    continue
                twin_path = os.path.join(work, "captures", name + ".u8.LOG")
                with open(twin_path, "wb") as f:
                    f.write(twin)
                twins.append((name + "-u8", twin_path, counts))
            captures = twins
        rng = random.Random(args.seed)
        small = [c for c in captures if "MB" not in c[0]]
        for name, path, counts in small:
            with open(path, "rb") as f:
                data = f.read()
            for kind in MUTATIONS + ("mixed",):
                for n in range(1, args.mutants + 1):
                    mutant = os.path.join(work, "captures", "%s~%s%d.LOG" % (name, kind, n))
                    with open(mutant, "wb") as f:
                        f.write(mutate(data, kind, rng))
                    captures.append(("%s~%s%d" % (name, kind, n), mutant, counts))
        if args.only is not None:
            captures = [c for c in captures if args.only in c[0]]
        ok = True
        for name, path, counts in captures:
            ok &= compare(os.path.abspath(args.reference), os.path.abspath(args.qlm), path, counts, work, name,
                          args.utf8)
            if not args.keep:
                shutil.rmtree(os.path.join(work, name), ignore_errors=True)
        print("all the same" if ok else "DIFFERENCES FOUND")
        return 0 if ok else 1
    finally:
        if not args.keep and args.work is None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
