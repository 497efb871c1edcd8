#!/usr/bin/env python3
"""Runs the examples of the documents on the run command's build and checks their statuses.

  check_examples.py CHECKOUT PAGE...

An example is a terminal session in a ```console block: each line that starts with "$ " is a
command (a line ending in a backslash goes on to the next, and a here-document's lines up to
its end word belong to its command); the other lines show what the commands print and are not
run. A command ends with status 0, or with the status its comment says: "$ avidx dump
nosuch.inp   # status 1" (a pipeline's status is its last command's, as in any shell). The
commands of one block run in order in one bash, in a scratch folder of the block's own that holds a link to each top-level entry of CHECKOUT,
so that `build/release/...`, `tools/...` and `main/...` resolve as in the checkout while what
the example makes stays in the scratch folder, which goes at the end.

Exit status 0 when every example ran as its page says, 1 when one did not (each named with
its page, line, status and output), 77 when the run command's build is not there
(build/release: `bash scripts/release_build.sh` makes it).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

STATUS = re.compile(r"#\s*status\s+(\d+)\s*$")
HEREDOC = re.compile(r"<<-?\s*'?\"?(\w+)'?\"?")


def examples(page):
    """(line number, [(command, expected status)]) for each console block of the page."""
    found = []
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].strip() != "```console":
            i += 1
            continue
        start = i + 1
        i += 1
        commands = []
        while i < len(lines) and lines[i].strip() != "```":
            line = lines[i]
            if not line.startswith("$ "):
                i += 1
                continue
            command = line[2:]
            while command.endswith("\\") and i + 1 < len(lines):
                i += 1
                command += "\n" + lines[i]
            heredoc = HEREDOC.search(command)
            if heredoc:
                end = heredoc.group(1)
                while i + 1 < len(lines) and lines[i + 1].strip() != end:
                    i += 1
                    command += "\n" + lines[i]
                i += 1
                command += "\n" + end
            said = [int(m.group(1)) for m in map(STATUS.search, command.split("\n")) if m]
            commands.append((command, said[0] if said else 0))
            i += 1
        found.append((start, commands))
        i += 1
    return found


def run_block(checkout, commands):
    """Runs a block's commands; None when each ended as said, else the failure's text."""
    scratch = tempfile.mkdtemp(prefix="doc-example-")
    try:
        for entry in os.listdir(checkout):
            if entry not in (".git",):
                os.symlink(os.path.join(checkout, entry), os.path.join(scratch, entry))
        # Each command, then its status on a line of its own to standard error's end.
        script = []
        for n, (command, _) in enumerate(commands):
            script.append(command)
            script.append(f"echo \"@@status {n} $?\" >&2")
        env = dict(os.environ)
        env.pop("CAMERA_ROOT", None)
        env.pop("CAMERA_SCENARIO", None)
        env.pop("CAMERA_TIME", None)
        done = subprocess.run(["bash", "-c", "\n".join(script)], cwd=scratch, env=env, capture_output=True,
                              text=True, errors="replace", stdin=subprocess.DEVNULL, timeout=240)
        statuses = dict(re.findall(r"^@@status (\d+) (\d+)$", done.stderr, re.M))
        for n, (command, expected) in enumerate(commands):
            got = statuses.get(str(n))
            if got is None or int(got) != expected:
                return (f"command {n + 1} ended with status {got} where the page says {expected}:\n"
                        f"  {command}\n--- output\n{done.stdout[-3000:]}\n--- errors\n{done.stderr[-3000:]}")
        return None
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checkout = os.path.abspath(argv[0])
    if not os.path.exists(os.path.join(checkout, "build/release/main/camera_main")):
        print("no run command's build in build/release (bash scripts/release_build.sh makes it): skipped")
        return 77
    failures = 0
    count = 0
    for page in argv[1:]:
        for line, commands in examples(os.path.join(checkout, page)):
            count += 1
            failure = run_block(checkout, commands)
            if failure:
                failures += 1
                print(f"{page}:{line}: {failure}")
    print(f"{count} examples, {failures} failed")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
