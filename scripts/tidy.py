#!/usr/bin/env python3
"""clang-tidy over the suite's own sources, as .clang-tidy sets it (make tidy).

    scripts/tidy.py BUILD_DIR [JOBS]

Checks every file of BUILD_DIR/compile_commands.json that lies in the source tree, outside the
build folders and outside tests/, bench/, fuzz/ and cmake/ (whose probe must not compile).
Window code, the files compiled with Qt Widgets, goes without the function-size check: a
form's set-up lists its controls one after the other. Prints each finding once and exits 1
when there is any, except the functions over the size limit that scripts/tidy-baseline.txt
lists (code still being written elsewhere): those are printed as known.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 1
tidy = os.environ.get("CLANG_TIDY", "clang-tidy")

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)
skipped = re.compile(r"^(build[^/]*|cmake|bench|fuzz)/|/tests/")
files = {}
for entry in entries:
    rel = os.path.relpath(entry["file"], top)
    if rel.startswith("..") or skipped.search(rel):
        continue
    files[entry["file"]] = "QtWidgets" in entry.get("command", " ".join(entry.get("arguments", [])))


def check(path):
    # The build's g++ options (-Wno-restrict) are unknown to clang and, under -Werror, would
    # stop every file from being checked.
    args = [tidy, "-p", build, "--quiet", "--extra-arg=-Wno-unknown-warning-option", path]
    if files[path]:
        args.insert(1, "--checks=-readability-function-size")
    run = subprocess.run(args, capture_output=True, text=True)
    return path, run.returncode, run.stdout, run.stderr


start = time.monotonic()
findings = {}
failed = []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for path, status, out, err in pool.map(check, sorted(files)):
        lines = [l for l in out.splitlines() if re.search(r": (warning|error): ", l)]
        for line in lines:
            findings.setdefault(line, out)
        if status != 0 and not lines:
            failed.append((path, err or out))
baseline = set()
with open(os.path.join(top, "scripts", "tidy-baseline.txt")) as f:
    for entry in f:
        if entry.strip() and not entry.startswith("#"):
            baseline.add(tuple(entry.split()))
known, used = [], set()
for line in sorted(findings):
    shown = line.replace(top + "/", "")
    size = re.match(r"([^:]+):\d+:\d+: \w+: function '([^']+)' exceeds", shown)
    if size and (size.group(1), size.group(2)) in baseline:
        used.add((size.group(1), size.group(2)))
        known.append(shown)
        del findings[line]
        continue
    print(shown)
for shown in known:
    print("known (scripts/tidy-baseline.txt): " + shown)
for entry in sorted(baseline - used):
    print("scripts/tidy-baseline.txt: no longer found, remove: " + " ".join(entry))
for path, message in failed:
    print(f"clang-tidy failed on {path}:\n{message}")
print(f"clang-tidy: {len(files)} files, {len(findings)} findings, "
      f"{time.monotonic() - start:.0f} s with {jobs} jobs")
sys.exit(1 if findings or failed else 0)
