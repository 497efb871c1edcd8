#!/usr/bin/env python3
"""The table of bench/run.sh: each case of bench/cases.txt from the Google Benchmark JSON
files of one run, merged into the kept table (docs/benchmarks.md), and printed.

    table.py CASES RESULTS_DIR TABLE_MD CPUS

RESULTS_DIR holds PROGRAM.json (Google Benchmark's --benchmark_out) and PROGRAM.load (the
1-minute load average before and after the program, and the UTC time it started) for each
program run; a case whose program did not run keeps its row of TABLE_MD. The ratio is the
peer's time over the project's (above 1 the project is faster), the medians of the rounds;
the round pairs (the n-th round of each side) give its spread.
"""
import json
import os
import re
import statistics
import sys

UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
SUFFIX = re.compile(r"^(real_time|manual_time|iterations:\d+|repeats:\d+|min_time:[0-9.]+s?|threads:\d+)$")
HEADER = ("| case | project | peer | ratio (peer / project) | goal | rounds | load | measured |\n"
          "|---|---|---|---|---|---|---|---|\n")


def read_cases(path):
    cases = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        fields = [f.strip() for f in line.split("|")]
        if len(fields) < 6:
            sys.exit(f"table.py: {path}: a case needs six fields: {line}")
        name, program, project, peer, goal, note = fields[:6]
        cases.append({"name": name, "program": program, "project": project, "peer": peer, "goal": goal,
                      "note": note})
    return cases


def base_name(name):
    return "/".join(p for p in name.split("/") if not SUFFIX.match(p))


def samples(runs, spec):
    """Milliseconds of each round of BENCH or BENCH:COUNTER, in repetition order."""
    bench, _, counter = spec.partition(":")
    out = []
    for r in runs:
        if r.get("run_type", "iteration") != "iteration" or base_name(r["run_name"]) != bench:
            continue
        if r.get("error_occurred"):
            return None, r.get("error_message", "error")
        if counter:
            if counter not in r:
                return None, f"no counter {counter}"
            value = float(r[counter])  # the counters are in milliseconds
        else:
            value = float(r["real_time"]) * UNITS[r.get("time_unit", "ns")]
        out.append((int(r.get("repetition_index", 0)), value))
    out.sort()
    return [v for _, v in out], None


def fmt_ms(v):
    if v >= 1000:
        return f"{v / 1000:.2f} s"
    if v >= 1:
        return f"{v:.3g} ms" if v < 100 else f"{v:.0f} ms"
    return f"{v * 1000:.3g} us" if v >= 0.001 else f"{v * 1e6:.3g} ns"


def side(values):
    m = statistics.median(values)
    if len(values) == 1:
        return fmt_ms(m)
    return f"{fmt_ms(m)} ({fmt_ms(min(values))}-{fmt_ms(max(values))})"


def goal_of(text):
    m = re.match(r"\s*>=\s*([0-9.]+)", text)
    return float(m.group(1)) if m else None


def row(case, results):
    program = case["program"]
    cells = [case["name"]]
    if program == "-":
        return "| " + " | ".join([case["name"], "-", "-", "-", case["goal"] or "-", "-", "-", case["note"]]) + " |"
    path = os.path.join(results, program + ".json")
    if not os.path.exists(path):
        return None
    load = open(os.path.join(results, program + ".load")).read().split()
    measured, load0, load1 = load[0], load[1], load[2]
    try:
        runs = json.load(open(path))["benchmarks"]
    except (ValueError, KeyError):
        runs = []
    mine, err = samples(runs, case["project"])
    peer, perr = (None, None) if case["peer"] == "-" else samples(runs, case["peer"])
    goal = goal_of(case["goal"])
    note = case["note"]
    if err or not mine or perr or (case["peer"] != "-" and not peer):
        why = err or perr or "did not run (see the program's output)"
        cells += ["FAILED: " + why, "-", "-", case["goal"] or "-", "-", f"{load0}-{load1}", measured]
        return "| " + " | ".join(cells) + " |"
    cells.append(side(mine))
    if peer is None:
        verdict = case["goal"] or "-"
        limit = re.match(r"\s*<=\s*([0-9.]+)\s*ms", case["goal"])
        if limit:
            met = statistics.median(mine) <= float(limit.group(1))
            verdict += ": met" if met else ": **MISSED**"
            if met and max(mine) > float(limit.group(1)):
                verdict += " by the median, not in every round"
        if note:
            verdict += "; " + note
        cells += ["no peer", "-", verdict, str(len(mine)), f"{load0}-{load1}", measured]
        return "| " + " | ".join(cells) + " |"
    ratio = statistics.median(peer) / statistics.median(mine)
    pairs = [p / m for m, p in zip(mine, peer) if m > 0]
    lo, hi = min(pairs), max(pairs)
    cells.append(side(peer))
    cells.append(f"{ratio:.3g}" if ratio < 100 else f"{ratio:.0f}")
    if goal is None:
        verdict = case["goal"] or "-"
    elif ratio < goal:
        verdict = f"**MISSED** ({case['goal']})"
    elif lo < goal:
        verdict = (f"{case['goal']}: met by the medians; {sum(1 for p in pairs if p < goal)} of {len(pairs)} "
                   f"round pairs below (noise over the margin)")
    else:
        verdict = f"{case['goal']}: met"
    if note:
        verdict += "; " + note
    cells.append(verdict)
    cells.append(f"{len(mine)}; pairs {lo:.3g}-{hi:.3g}" if len(pairs) > 1 else str(len(mine)))
    cells += [f"{load0}-{load1}", measured]
    return "| " + " | ".join(cells) + " |"


def kept_rows(path):
    rows = {}
    if not os.path.exists(path):
        return rows
    for line in open(path, encoding="utf-8"):
        if line.startswith("| ") and not line.startswith("| case |"):
            rows[line.split("|")[1].strip()] = line.rstrip("\n")
    return rows


def kept_sections(path):
    """The page's sections after the table (from its first "## " heading), which other runs
    than this one's measure (the random user's camera hours, scripts/soak.sh)."""
    if not os.path.exists(path):
        return ""
    text = open(path, encoding="utf-8").read()
    at = text.find("\n## ")
    return text[at:] if at >= 0 else ""


def main():
    cases_path, results, table_path, cpus = sys.argv[1:5]
    cases = read_cases(cases_path)
    kept = kept_rows(table_path)
    lines = []
    for case in cases:
        r = row(case, results)
        if r is None:
            r = kept.get(case["name"])
        if r is not None:
            lines.append(r)
    loads = [open(os.path.join(results, f)).read().split() for f in sorted(os.listdir(results)) if f.endswith(".load")]
    span = ""
    if loads:
        first = min(l[0] for l in loads)
        values = [float(l[1]) for l in loads] + [float(l[2]) for l in loads]
        span = (f"This run (the rows it measured): {first} UTC, cores {cpus}, load {min(values):.2f}-{max(values):.2f} "
                "(1-minute averages); the other rows keep the time and load of the run that measured them.\n")
    text = ("# Benchmarks\n\n"
            "The table `bench/run.sh` writes (see `bench/README.md`): each case against its peer in one run of\n"
            "its program, the two sides taking turns (Google Benchmark's random interleaving, or the\n"
            "benchmark's own pairs), pinned to the same two cores, medians of the rounds with their lowest\n"
            "and highest in brackets. The ratio is the peer's time over the project's: above 1 the project is\n"
            "faster. \"pairs\" is the spread of the ratio over the rounds taken pair by pair; where it\n"
            "reaches below the goal the host's noise is larger than the margin. Load: the host's 1-minute\n"
            "load average before and after the program (other users' builds run beside it).\n\n"
            + span + "\n" + HEADER + "\n".join(lines) + "\n" + kept_sections(table_path))
    os.makedirs(os.path.dirname(table_path) or ".", exist_ok=True)
    with open(table_path, "w", encoding="utf-8") as f:
        f.write(text)
    print(HEADER + "\n".join(lines))


main()
