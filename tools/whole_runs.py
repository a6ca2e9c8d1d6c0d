#!/usr/bin/env python3
"""Runs each GoogleTest program of a build whole, in one process: in its
default order and shuffled with the given seeds. CTest runs every test in a
process of its own, which hides state one test leaves behind for the next.

    tools/whole_runs.py BUILD_DIR [--seeds 0,1] [--jobs N] [--logs DIR]

Seed 0 is the default order. The programs, their working folders and
environments are the ones CTest knows. Programs run side by side (up to
--jobs), the seeds of one program one after another. Exit code 1 when any
run fails; the failing tests and the command that repeats each run are
printed."""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def programs(build):
    """(program, working folder, environment) of every discovered test program."""
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True,
                         text=True, check=True).stdout
    found = {}
    for t in json.loads(out)["tests"]:
        cmd = t.get("command") or []
        if len(cmd) < 2 or not any(a.startswith("--gtest_filter=") for a in cmd[1:]):
            continue
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        env = props.get("ENVIRONMENT", [])
        found.setdefault(cmd[0], (props.get("WORKING_DIRECTORY", os.path.dirname(cmd[0])), tuple(env)))
    return [(exe, cwd, list(env)) for exe, (cwd, env) in sorted(found.items())]


def run_one(exe, cwd, env, seeds, logs):
    """Runs exe once per seed; the lines to print for it."""
    lines, ok = [], True
    for seed in seeds:
        args = [exe] + (["--gtest_shuffle", f"--gtest_random_seed={seed}"] if seed else [])
        e = dict(os.environ)
        e.update(v.split("=", 1) for v in env)
        r = subprocess.run(args, cwd=cwd, env=e, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        text = r.stdout.decode(errors="replace")
        log = os.path.join(logs, f"{os.path.basename(exe)}.{seed}.log")
        with open(log, "w") as f:
            f.write(text)
        total = re.search(r"^\[==========\] (\d+) tests? from .* ran", text, re.M)
        where = " ".join(shlex.quote(v) for v in env)
        command = f"(cd {shlex.quote(cwd)} && {where + ' ' if where else ''}{' '.join(map(shlex.quote, args))})"
        if r.returncode == 0:
            lines.append(f"ok   {command}: {total.group(1) if total else '?'} tests")
            continue
        ok = False
        failed = sorted(set(re.findall(r"^\[  FAILED  \] (\S+)", text, re.M)) - {"1", "2"})
        failed = [f for f in failed if "." in f]
        lines.append(f"FAIL {command}: exit {r.returncode}, {', '.join(failed) or 'no test named'} (log {log})")
    return ok, lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seeds", default="0")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--logs", default="")
    a = ap.parse_args()
    seeds = [int(s) for s in a.seeds.split(",") if s != ""]
    logs = a.logs or tempfile.mkdtemp(prefix="whole-runs-")
    os.makedirs(logs, exist_ok=True)
    progs = programs(a.build)
    if not progs:
        print(f"no test programs in {a.build}")
        return 1
    all_ok = True
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for ok, lines in pool.map(lambda p: run_one(*p, seeds, logs), progs):
            all_ok = all_ok and ok
            for line in lines:
                print(line, flush=True)
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main())
