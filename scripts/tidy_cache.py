#!/usr/bin/env python3
"""Remembers which sources clang-tidy passed, so that a run checks only what changed.

A source's key is a hash of clang-tidy's version, the .clang-tidy files, the source's compile
command and its preprocessed text with comments (so the headers it includes, and NOLINT comments,
count too), each with the checkout's and the build's folders taken out, so that another clone of
the same sources finds the same keys. A key is kept only after a run without findings.

  tidy_cache.py pending BUILD ROOT CACHE KEYS  prints the sources to check, writes their keys
  tidy_cache.py record KEYS CACHE LOG          keeps the keys of the sources the run's LOG
                                               (run-clang-tidy's output) shows without findings
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time


def preprocess_command(entry):
    args = shlex.split(entry["command"])
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", "-Werror"):
            continue
        out.append(arg)
    return out + ["-E", "-P", "-C", "-o", "-"]


def key_of(entry, fixed, root, build):
    def neutral(text):
        return text.replace(build, "@BUILD@").replace(root, "@ROOT@")

    result = subprocess.run(preprocess_command(entry), cwd=entry["directory"],
                            capture_output=True, check=False)
    if result.returncode != 0:
        return None  # clang-tidy will say what is wrong
    digest = hashlib.sha256(fixed)
    digest.update(neutral(entry["command"]).encode())
    digest.update(neutral(result.stdout.decode(errors="replace")).encode())
    return digest.hexdigest()


def pending(build, root, cache, keys_path):
    build = os.path.realpath(build)
    root = os.path.realpath(root)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    wanted = re.compile("^" + re.escape(root) + r"/(src|sim)/.*\.cpp$")
    entries = [e for e in entries if wanted.match(e["file"])]
    if not entries:
        sys.exit(f"no sources of src or sim in {build}/compile_commands.json")
    fixed = subprocess.run(["clang-tidy", "--version"], capture_output=True,
                           check=True).stdout
    for name in (".clang-tidy", "sim/.clang-tidy"):
        path = os.path.join(root, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                fixed += f.read()
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        keys = list(pool.map(lambda e: key_of(e, fixed, root, build), entries))
    todo = []
    with open(keys_path, "w", encoding="utf-8") as out:
        for entry, key in zip(entries, keys):
            if key is None or not os.path.exists(os.path.join(cache, key)):
                todo.append(entry["file"])
            if key is not None:
                out.write(key + "\t" + entry["file"] + "\n")
    for file in todo:
        print(file)


def with_findings(log_path):
    """The sources whose part of run-clang-tidy's output holds a finding; None when unreadable."""
    colour = re.compile(r"\x1b\[[0-9;]*m")
    invocation = re.compile(r"^clang-tidy(-[0-9]+)? .* (/\S+)$")
    found = set()
    current = None
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = colour.sub("", line.rstrip("\n"))
                started = invocation.match(line)
                if started:
                    current = started.group(2)
                elif current and re.search(r"(warning|error): ", line):
                    found.add(current)
    except OSError:
        return None
    return found


def record(keys_path, cache, log_path):
    found = with_findings(log_path)
    if found is None:
        return
    os.makedirs(cache, exist_ok=True)
    with open(keys_path, encoding="utf-8") as f:
        for line in f:
            key, _, file = line.rstrip("\n").partition("\t")
            if key and file not in found:
                with open(os.path.join(cache, key), "w", encoding="utf-8"):
                    pass
    # Keys of sources long gone would only pile up.
    month_ago = time.time() - 30 * 24 * 3600
    for name in os.listdir(cache):
        path = os.path.join(cache, name)
        if os.path.getmtime(path) < month_ago:
            os.remove(path)


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "pending":
        pending(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "record":
        record(*sys.argv[2:])
    else:
        sys.exit(__doc__)
