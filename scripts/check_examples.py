#!/usr/bin/env python3
"""Runs the examples of the documents on the run command's build and checks their statuses and
what they print.

  check_examples.py CHECKOUT PAGE...

An example is a terminal session in a ```console block: each line that starts with "$ " is a
command (a line ending in a backslash goes on to the next, and a here-document's lines up to
its end word belong to its command); the other lines show what the command before them
prints on its standard output. A command ends with status 0, or with the status its comment
says: "$ avidx dump nosuch.inp   # status 1" (a pipeline's status is its last command's, as in
any shell). Where the page shows a command's lines, the command prints exactly those lines
(trailing blanks aside); a shown line that ends in "# varies" (a time, an address) stands for
any one line, and a command the page shows no lines for is not compared. The commands of one
block run in order in one bash, in a scratch folder of the block's own that holds a link to
each top-level entry of CHECKOUT, so that `build/release/...`, `tools/...` and `main/...`
resolve as in the checkout while what the example makes stays in the scratch folder, which
goes at the end.

Exit status 0 when every example ran as its page says, 1 when one did not (each named with
its page, line, status or differing lines and output), 77 when the run command's build is not
there (build/release: `bash scripts/release_build.sh` makes it).
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

STATUS = re.compile(r"#\s*status\s+(\d+)\s*$")
VARIES = re.compile(r"\s*#\s*varies\s*$")
HEREDOC = re.compile(r"<<-?\s*'?\"?(\w+)'?\"?")


def examples(page):
    """(line number, [(command, expected status, shown lines)]) for each console block of the page."""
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
                if commands:
                    commands[-1][2].append(line)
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
            commands.append((command, said[0] if said else 0, []))
            i += 1
        found.append((start, commands))
        i += 1
    return found


def lines_differ(shown, printed):
    """Where the printed lines differ from those the page shows, or None when they match."""
    printed = [line.rstrip() for line in printed.split("\n")]
    if printed and printed[-1] == "":
        printed.pop()
    if len(printed) != len(shown):
        return "%d lines printed where the page shows %d" % (len(printed), len(shown))
    for n, (want, got) in enumerate(zip(shown, printed)):
        if VARIES.search(want):
            continue
        if want.rstrip() != got:
            return "line %d printed %r where the page shows %r" % (n + 1, got, want.rstrip())
    return None


def run_block(checkout, commands):
    """Runs a block's commands; None when each ended and printed as said, else the failure's text."""
    scratch = tempfile.mkdtemp(prefix="doc-example-")
    outputs = tempfile.mkdtemp(prefix="doc-example-out-")
    try:
        for entry in os.listdir(checkout):
            if entry not in (".git",):
                os.symlink(os.path.join(checkout, entry), os.path.join(scratch, entry))
        # Each command with its standard output in a file of its own (outside the scratch
        # folder, where a listing would see it), then its status on a line of its own to
        # standard error's end.
        script = []
        for n, (command, _, _) in enumerate(commands):
            script.append("{ " + command + "\n} >%s" % shlex.quote(os.path.join(outputs, str(n))))
            script.append(f"echo \"@@status {n} $?\" >&2")
        env = dict(os.environ)
        env.pop("CAMERA_ROOT", None)
        env.pop("CAMERA_SCENARIO", None)
        env.pop("CAMERA_TIME", None)
        done = subprocess.run(["bash", "-c", "\n".join(script)], cwd=scratch, env=env, capture_output=True,
                              text=True, errors="replace", stdin=subprocess.DEVNULL, timeout=240)
        statuses = dict(re.findall(r"^@@status (\d+) (\d+)$", done.stderr, re.M))
        for n, (command, expected, shown) in enumerate(commands):
            got = statuses.get(str(n))
            try:
                with open(os.path.join(outputs, str(n)), encoding="utf-8", errors="replace") as f:
                    printed = f.read()
            except OSError:
                printed = ""
            if got is None or int(got) != expected:
                return (f"command {n + 1} ended with status {got} where the page says {expected}:\n"
                        f"  {command}\n--- output\n{printed[-3000:]}\n--- errors\n{done.stderr[-3000:]}")
            while shown and shown[-1].strip() == "":
                shown = shown[:-1]
            if shown:
                differs = lines_differ(shown, printed)
                if differs:
                    return (f"command {n + 1} printed other lines than the page shows ({differs}):\n"
                            f"  {command}\n--- output\n{printed[-3000:]}")
        return None
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.rmtree(outputs, ignore_errors=True)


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
