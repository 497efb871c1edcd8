#!/usr/bin/env python3
"""Where a build's time went, from ninja's own record of its steps (.ninja_log).

    ninja_times.py BUILD_FOLDER [--top N]

Reads BUILD_FOLDER/.ninja_log (the latest run of each step) and BUILD_FOLDER/build.ninja
(which rule and which target made each output) and prints, in seconds of step time (a
step's wall time; at -jN the build's wall time is about their sum divided by N):
the whole by kind of step (the libraries' compiles, the test sources', precompiled
headers, links, archives, the rest), the N largest steps, the compile time by top folder,
the test sources' time by program and the links by program. Measure a cold build
(CCACHE_DISABLE=1, an empty build folder) for figures that compare (docs/ci.md).
"""
import argparse
import collections
import os
import re
import sys

RULE = re.compile(r"^build (.+?): ([A-Za-z_]+?)(?:__(\S+?)_(Debug|Release|RelWithDebInfo|MinSizeRel))?(?: |$)")


def outputs_of(line):
    """The outputs of a build line (before the colon; explicit and implicit alike)."""
    head = line[len("build "):]
    cut = 0
    while True:
        cut = head.index(":", cut)
        if head[cut - 1] != "$":
            break
        cut += 1
    return [o.replace("$ ", " ").replace("$:", ":") for o in re.split(r"(?<!\$) ", head[:cut]) if o and o != "|"]


def read_rules(folder):
    """output -> (rule, target) for every output of build.ninja."""
    rules = {}
    with open(os.path.join(folder, "build.ninja"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if not line.startswith("build "):
                continue
            m = RULE.match(line)
            if not m:
                continue
            rule, target = m.group(2), m.group(3) or ""
            for out in outputs_of(line):
                rules[out] = (rule, target)
    return rules


def read_log(folder):
    """The latest run of each step: (seconds, outputs) by the step's command hash and times."""
    steps = {}
    with open(os.path.join(folder, ".ninja_log"), encoding="utf-8", errors="replace") as f:
        first = f.readline()
        if not first.startswith("# ninja log v"):
            sys.exit(f"ninja_times: {folder}/.ninja_log: not a ninja log")
        latest = {}
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 5:
                continue
            start, end, _, out, cmd = parts[:5]
            latest[out] = (int(start), int(end), cmd)
    for out, (start, end, cmd) in latest.items():
        key = (start, end, cmd)
        steps.setdefault(key, []).append(out)
    return [((end - start) / 1000.0, sorted(outs)) for (start, end, _), outs in steps.items()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--top", type=int, default=30)
    args = parser.parse_args()
    try:
        rules = read_rules(args.folder)
        steps = read_log(args.folder)
    except OSError as e:
        sys.exit(f"ninja_times: {e.filename}: {e.strerror} (a build folder that ninja built)")

    tests = {"camera_test_main"}
    made = set()
    for out, (rule, target) in rules.items():
        if rule.endswith("_LINKER"):
            made.add(target)
            if rule.startswith("CXX_EXECUTABLE") and out.startswith("tests/"):
                tests.add(target)
    # The test helpers: object libraries (compiled, never linked or archived on their own).
    compiled = {t for r, t in rules.values() if r.endswith("_COMPILER")}
    tests |= compiled - made

    def kind_of(outs):
        rule, target = rules.get(outs[0], ("?", ""))
        name = outs[0]
        if name.endswith((".pch", ".gch")):
            return "precompiled headers", target
        if rule.endswith("_COMPILER"):
            if target in tests:
                return "test sources' compiles", target
            return "libraries' and programs' compiles", target
        if rule.startswith("CXX_STATIC_LIBRARY"):
            return "archives", target
        if rule.endswith("_LINKER"):
            return "links", target
        return "other steps", target

    by_kind = collections.defaultdict(lambda: [0.0, 0])
    by_folder = collections.defaultdict(lambda: [0.0, 0])
    by_test = collections.defaultdict(lambda: [0.0, 0])
    by_link = collections.defaultdict(float)
    rows = []
    for seconds, outs in steps:
        kind, target = kind_of(outs)
        by_kind[kind][0] += seconds
        by_kind[kind][1] += 1
        rows.append((seconds, kind, outs[0]))
        if kind.endswith("compiles"):
            top = outs[0].split("/")[0] if "/" in outs[0] else "(top)"
            if kind.startswith("test"):
                by_test[target][0] += seconds
                by_test[target][1] += 1
            else:
                by_folder[top][0] += seconds
                by_folder[top][1] += 1
        if kind == "links":
            by_link[target] += seconds
    total = sum(s for s, _ in steps)
    print(f"{args.folder}: {len(steps)} steps, {total:.0f} s of step time")
    for kind, (s, n) in sorted(by_kind.items(), key=lambda kv: -kv[1][0]):
        print(f"  {kind}: {s:.0f} s in {n} steps")
    print(f"\nthe {args.top} largest steps:")
    for seconds, kind, out in sorted(rows, reverse=True)[: args.top]:
        print(f"  {seconds:6.1f} s  {out}")
    print("\nthe libraries' and programs' compiles by top folder:")
    for folder, (s, n) in sorted(by_folder.items(), key=lambda kv: -kv[1][0]):
        print(f"  {folder}: {s:.0f} s in {n} steps")
    if by_test:
        print("\nthe test sources' compiles by program:")
        for target, (s, n) in sorted(by_test.items(), key=lambda kv: -kv[1][0]):
            print(f"  {target}: {s:.1f} s in {n} steps")
    print(f"\nthe links ({len(by_link)}, {sum(by_link.values()):.0f} s), the largest:")
    for target, s in sorted(by_link.items(), key=lambda kv: -kv[1])[: args.top]:
        print(f"  {target}: {s:.1f} s")


if __name__ == "__main__":
    try:
        main()
    except BrokenPipeError:
        # A reader that stopped early (| head): what it read stands.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
