#!/usr/bin/env python3
"""Smoke run of qlm over mutated captures: no temporary file outlives a run.

Each run takes a capture (from the fuzz corpus or the capture generator),
mutates it by byte flips and truncation, and runs the built qlm on it in a
scratch directory with a fixed key script. Some runs get a file size limit
(a full disk), a short key script (end of input) or SIGTERM/SIGINT part way.
After every run, whatever its exit status, the TMP directory must be empty
and no *.$$$ file may be left anywhere in the scratch directory.

    fuzz/smoke_temporary_files.py QLM GENERATOR [--runs N] [--seed S]

Prints the exit statuses seen and every run that left something behind;
exits 1 when any run did (or hung).
"""

import argparse
import collections
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus", "fuzz_connection")


def sjis(text):
    return text.encode("cp932")


def crlf(lines):
    return b"".join(sjis(line) + b"\r\n" for line in lines)


DEFINITION = crlf([
    "#INSTALL", "ﾓｱｽｲｯﾁ→0", "ｴﾃﾞｨﾀ名→sh ./ed.sh", "#END",
    "#DIRECTORY", "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "TMPﾃﾞｨﾚｸﾄﾘ→tmp/", "LOGﾃﾞｨﾚｸﾄﾘ→logs/",
    "ﾀﾞｳﾝﾃﾞｨﾚｸﾄﾘ→down/", "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→up/", "#END",
    "#NET(smoke)", "ID頭文字→AB", "ｺﾝﾊﾞｰﾀ名→./cnv", "LOG名→*.LOG", "ｻｲﾝｱｯﾌﾟ→\"--\"", "#END",
])

# Every command that reads the capture or writes a request, with answers.
KEYS = ("\n" * 2 + "BN\n" + "\n" * 30 + "R\n\nY\n" + "\n" * 10 + "Q\n0\n"
        "M\n" + "\n" * 15 + "0\n" "FN\nD\n?\nD\n0\n\nQ\n" + "\n" * 5 + "0\n"
        "FL\nG\nhello\n\nB\n?\n1\nN\n" + "\n" * 10 + "0\n0\nBL\nP\nY\n"
        "F\n1\nU\nX.LZH\nc\nN\nY\n0\nI\n\nO\nY\nbye\n" + "\n" * 5 + "@\nY\n")


def sources(generator, rng, scratch):
    """The captures the mutations start from."""
    found = []
    if os.path.isdir(CORPUS):
        for name in sorted(os.listdir(CORPUS)):
            with open(os.path.join(CORPUS, name), "rb") as f:
                found.append(f.read())
    for n, size in enumerate((2000, 8000, 30000)):
        path = os.path.join(scratch, "generated%d.LOG" % n)
        options = ["--colour"] if n % 2 else []
        subprocess.run([generator, str(size), path, "--seed", str(rng.randrange(1 << 30))] + options,
                       check=True, stdout=subprocess.DEVNULL)
        with open(path, "rb") as f:
            found.append(f.read())
    return found


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randrange(1, 12)):
        if data:
            data[rng.randrange(len(data))] = rng.randrange(256)
    if data and rng.random() < 0.4:
        del data[rng.randrange(len(data)):]
    return bytes(data)


def lay_out(directory, capture):
    for sub in ("txt", "tmp", "logs", "down", "up"):
        os.makedirs(os.path.join(directory, sub))
    files = {
        "QLM.DEF": DEFINITION,
        "cnv.DAT": b"MAIL ENTER RES GATHER LAST UP DOWN PROF\r\n",
        "ed.sh": b"printf 'text\\r\\n' >> \"$1\"\n",
        "logs/1.LOG": capture,
        "up/X.LZH": b"data",
    }
    for name, content in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(content)


def left_behind(directory):
    """What a run left that it should have removed."""
    left = ["tmp/" + name for name in sorted(os.listdir(os.path.join(directory, "tmp")))]
    for root, _, names in os.walk(directory):
        for name in names:
            if name.endswith(".$$$"):
                path = os.path.relpath(os.path.join(root, name), directory)
                if path not in left:
                    left.append(path)
    return left


def run_once(qlm, directory, keys, limit, stop_after, stop_signal):
    def prepare():
        if limit:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    env = {"PATH": "/usr/bin:/bin", "HOME": directory, "LANG": "C"}
    process = subprocess.Popen([qlm, "smoke"], cwd=directory, env=env, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=prepare)
    try:
        if stop_after is not None:
            try:
                process.stdin.write(keys.encode("cp932"))
                process.stdin.flush()
            except BrokenPipeError:
                pass
            try:
                return process.wait(timeout=stop_after)
            except subprocess.TimeoutExpired:
                process.send_signal(stop_signal)
                process.stdin.close()
                return process.wait(timeout=30)
        process.communicate(keys.encode("cp932"), timeout=30)
        return process.returncode
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "hang"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qlm")
    parser.add_argument("generator")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=11)
    args = parser.parse_args()
    qlm = os.path.abspath(args.qlm)
    rng = random.Random(args.seed)
    statuses = collections.Counter()
    failures = []
    with tempfile.TemporaryDirectory(prefix="qlm-smoke-") as scratch:
        captures = sources(os.path.abspath(args.generator), rng, scratch)
        for n in range(args.runs):
            directory = os.path.join(scratch, "run")
            lay_out(directory, mutate(rng.choice(captures), rng))
            keys = KEYS
            limit = 0
            stop_after, stop_signal = None, None
            kind = n % 10
            if kind == 3:
                keys = KEYS[:rng.randrange(len(KEYS))]  # the input ends early
            elif kind == 5:
                limit = rng.choice((64, 512, 4096))  # a full disk
            elif kind == 7:
                # The input stays open: the run waits for a key when the
                # signal comes, unless it is still reading the capture.
                keys = KEYS[:rng.randrange(len(KEYS))]
                stop_after = rng.uniform(0.0, 0.1)
                stop_signal = rng.choice((signal.SIGTERM, signal.SIGINT, signal.SIGHUP))
            status = run_once(qlm, directory, keys, limit, stop_after, stop_signal)
            if isinstance(status, int) and status < 0:
                status = 128 - status
            statuses[status] += 1
            left = left_behind(directory)
            if left or status == "hang":
                failures.append((n, status, left))
            shutil.rmtree(directory)
    print("runs: %d" % args.runs)
    print("exit statuses: " + ", ".join("%s: %d" % (s, c) for s, c in sorted(statuses.items(), key=str)))
    print("runs that left something or hung: %d" % len(failures))
    for n, status, left in failures[:20]:
        print("  run %d (status %s): %s" % (n, status, " ".join(left) or "hung"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
