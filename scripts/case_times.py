#!/usr/bin/env python3
"""Each CTest entry's wall time and processor time, from one run of the suite.

    case_times.py BUILD_FOLDER [-j N] [-R REGEX] [-L LABEL] [--out FILE.tsv] [--table FILE.tsv]
    case_times.py --compare BEFORE.tsv AFTER.tsv

Runs the entries CTest runs (`ctest --show-only=json-v1`: each one's command, working
folder, environment and time-out; not the disabled ones) N at a time, the entries of higher COST first as CTest
starts them, with the environment scripts/test.sh gives the cases. Each entry's processor
time (user + system) is its process's and every descendant's it waited for (wait4's
resource use). Writes one row per entry (name, program, status, wall s, user s, system s)
to --out, then prints the entries by processor time, grouped: the card-cut sweeps, the
camera programs by their source files' groups, the rest by program. --table prints the
grouped table of an earlier --out without running anything; --compare puts two such runs'
groups side by side (the entries both ran).

Pin it to the cores to measure on (`taskset -c 0-5 case_times.py build/test -j 6`): the
entries inherit the set. An entry that runs past its time-out is killed with its process
group and counted as failed; a run that is stopped (SIGINT, SIGTERM) ends its entries' groups.
"""
import argparse
import collections
import json
import os
import re
import signal
import subprocess
import sys
import time

CAMERA_PROGRAMS = {"camera_main_tests", "camera_scene_tests", "camera_cut_tests", "camera_main_vm_tests"}


def entries(folder, regex, label=None):
    out = subprocess.run(["ctest", "--test-dir", folder, "--show-only=json-v1"] + (["-R", regex] if regex else []) +
                         (["-L", label] if label else []),
                         check=True, capture_output=True, text=True).stdout
    tests = []
    for t in json.loads(out)["tests"]:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if props.get("DISABLED"):
            continue  # CTest does not run it either
        env = {}
        for pair in props.get("ENVIRONMENT", []):
            name, _, value = pair.partition("=")
            env[name] = value
        labels = props.get("LABELS", [])
        tests.append({
            "name": t["name"],
            "command": t["command"],
            "dir": props.get("WORKING_DIRECTORY", folder),
            "env": env,
            "timeout": float(props.get("TIMEOUT", 1500)),
            "cost": float(props.get("COST", 0)),
            "program": labels[0] if labels else os.path.basename(t["command"][0]),
        })
    # CTest's order without cost data: higher COST first, then the programs' order.
    tests.sort(key=lambda t: -t["cost"])
    return tests


def run(tests, jobs, out_path):
    base = dict(os.environ)
    base.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
    base.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    pending = list(tests)
    running = {}  # pid -> (test, start)
    rows = []

    # Each entry runs in a session of its own: a stopped run takes them with it, each first
    # asked to end (so that it removes its own temporary folders), then killed.
    def stop(signum, _frame):
        for sig, grace in ((signal.SIGTERM, 5.0), (signal.SIGKILL, 0.0)):
            for pid in running:
                try:
                    os.killpg(pid, sig)
                except ProcessLookupError:
                    pass
            until = time.monotonic() + grace
            while running and time.monotonic() < until:
                for pid, (_, _, p) in list(running.items()):
                    if p.poll() is not None:
                        running.pop(pid)
                time.sleep(0.1)
        sys.exit(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("name\tprogram\tstatus\twall\tuser\tsystem\n")
        while pending or running:
            while pending and len(running) < jobs:
                t = pending.pop(0)
                env = dict(base)
                env.update(t["env"])
                p = subprocess.Popen(t["command"], cwd=t["dir"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
                running[p.pid] = (t, time.monotonic(), p)
            now = time.monotonic()
            for pid, (t, began, _) in list(running.items()):
                if now - began > t["timeout"]:
                    try:
                        os.killpg(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
            try:
                pid, status, usage = os.wait4(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                time.sleep(0.05)
                continue
            if pid not in running:
                continue
            t, began, _ = running.pop(pid)
            wall = time.monotonic() - began
            code = os.waitstatus_to_exitcode(status)
            row = (t["name"], t["program"], "pass" if code == 0 else "fail(%d)" % code, wall, usage.ru_utime,
                   usage.ru_stime)
            rows.append(row)
            out.write("%s\t%s\t%s\t%.2f\t%.2f\t%.2f\n" % row)
            out.flush()
            print("%-70s %-8s %7.1f s wall %7.1f s cpu" % (t["name"][:70], row[2], wall, row[4] + row[5]),
                  file=sys.stderr)
    return rows


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            name, program, status, wall, user, system = line.rstrip("\n").split("\t")
            rows.append((name, program, status, float(wall), float(user), float(system)))
    return rows


def suite_files(source_root):
    """Suite name -> the test source of main/tests that defines it."""
    found = {}
    tests = os.path.join(source_root, "main", "tests")
    for name in sorted(os.listdir(tests)):
        if not name.endswith(".cpp"):
            continue
        with open(os.path.join(tests, name), encoding="utf-8", errors="replace") as f:
            for m in re.finditer(r"^(?:TEST|TEST_F|TEST_P)\((\w+),", f.read(), re.M):
                found.setdefault(m.group(1), name[:-4])
            f.seek(0)
            for m in re.finditer(r"^INSTANTIATE_TEST_SUITE_P\(\w+,\s*(\w+)", f.read(), re.M):
                found.setdefault(m.group(1), name[:-4])
    return found


def group_of(name, program, files):
    if program == "camera_cut_tests":
        return "card-cut sweeps (camera_cut_tests)"
    if program in CAMERA_PROGRAMS:
        suite = re.sub(r"^\w+/", "", name).split(".")[0].split("/")[0]
        return "%s: %s" % (program, files.get(suite, suite))
    if name.startswith("FrontPanel.ShootPlayAndReplayInABrowser"):
        return "the browser case"
    if program in ("python3", "bash", "sh"):
        # The script cases (the random user and its found scenarios, the benchmarks' one
        # run each, the documents' examples): by their suite.
        return "%s script cases: %s" % (program, name.split(".")[0])
    return "library program " + program


def table(rows, source_root, top):
    files = suite_files(source_root)
    total = sum(r[4] + r[5] for r in rows)
    wall = sum(r[3] for r in rows)
    print("%d entries, %.0f s of processor time (%.0f user + %.0f system), %.0f s of entry time; %d not passing"
          % (len(rows), total, sum(r[4] for r in rows), sum(r[5] for r in rows), wall,
             sum(1 for r in rows if r[2] != "pass")))
    groups = collections.defaultdict(lambda: [0, 0.0, 0.0])
    camera = collections.defaultdict(lambda: [0, 0.0, 0.0])
    for name, program, _, w, u, s in rows:
        g = group_of(name, program, files)
        groups[g][0] += 1
        groups[g][1] += u + s
        groups[g][2] += w
        kind = ("card-cut sweeps" if program == "camera_cut_tests" else
                "camera programs' cases" if program in CAMERA_PROGRAMS else
                "script cases" if program in ("python3", "bash", "sh") else
                "library programs")
        camera[kind][0] += 1
        camera[kind][1] += u + s
        camera[kind][2] += w
    print("\n| kind | entries | processor s | share | entry time s |\n|---|---|---|---|---|")
    for g, (n, cpu, w) in sorted(camera.items(), key=lambda kv: -kv[1][1]):
        print("| %s | %d | %.0f | %.0f %% | %.0f |" % (g, n, cpu, 100 * cpu / total, w))
    print("\n| group | entries | processor s | share | entry time s |\n|---|---|---|---|---|")
    for g, (n, cpu, w) in sorted(groups.items(), key=lambda kv: -kv[1][1])[:top]:
        print("| %s | %d | %.1f | %.1f %% | %.0f |" % (g, n, cpu, 100 * cpu / total, w))
    print("\n| entry | processor s | wall s |\n|---|---|---|")
    for name, program, status, w, u, s in sorted(rows, key=lambda r: -(r[4] + r[5]))[:top]:
        print("| `%s`%s | %.1f | %.1f |" % (name, "" if status == "pass" else " (" + status + ")", u + s, w))


def compare(before_path, after_path, source_root, top):
    files = suite_files(source_root)
    before = {r[0]: r for r in read_rows(before_path)}
    after = {r[0]: r for r in read_rows(after_path)}
    both = [n for n in before if n in after]
    groups = collections.defaultdict(lambda: [0, 0.0, 0.0])
    for n in both:
        g = group_of(n, before[n][1], files)
        groups[g][0] += 1
        groups[g][1] += before[n][4] + before[n][5]
        groups[g][2] += after[n][4] + after[n][5]
    b = sum(v[1] for v in groups.values())
    a = sum(v[2] for v in groups.values())
    print("%d entries in both runs: %.0f s of processor time before, %.0f s after (%.0f %%)" % (len(both), b, a,
                                                                                           100 * a / b))
    print("\n| group | entries | before s | after s | after / before |\n|---|---|---|---|---|")
    for g, (n, x, y) in sorted(groups.items(), key=lambda kv: -kv[1][1])[:top]:
        print("| %s | %d | %.1f | %.1f | %.2f |" % (g, n, x, y, y / x if x else 0))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("folder", nargs="?", default="build/test")
    ap.add_argument("-j", type=int, default=2)
    ap.add_argument("-R", dest="regex")
    ap.add_argument("-L", dest="label", help="the entries of the programs whose label matches")
    ap.add_argument("--out", default=None)
    ap.add_argument("--table", default=None, help="the rows of an earlier run")
    ap.add_argument("--top", type=int, default=40)
    ap.add_argument("--compare", nargs=2, metavar=("BEFORE", "AFTER"))
    args = ap.parse_args()
    source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if args.compare:
        compare(args.compare[0], args.compare[1], source_root, args.top)
        return
    if args.table:
        rows = read_rows(args.table)
    else:
        out = args.out or os.path.join(args.folder, "case-times.tsv")
        rows = run(entries(args.folder, args.regex, args.label), args.j, out)
    table(rows, source_root, args.top)


if __name__ == "__main__":
    main()
