#!/usr/bin/env python3
"""Every host tool keeps the one convention of tools/cli/tool_cli.h: `TOOL --help` prints its
usage on standard output with status 0, a usage error prints the usage on standard error with
status 2, and a missing input file is refused with status 1 and a message that names it.

  convention_test.py NAME=PATH...   the tools to check, each by its name in the table below

Runs each tool three times in a scratch folder of its own (removed at the end) and prints one
line per check that fails; exit status 0 when every check passed, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

# name: (a usage error, a command whose input file is missing). The tools whose input is a
# running camera (adjcmd, testcmd) meet a root with no camera instead: refused the same way.
TABLE = {
    "adjcmd": (["frob"], ["1", "2"]),
    "avchd": (["frob"], ["load", "nosuch.img", "VX"]),
    "avidx": (["frob", "x"], ["dump", "nosuch.inp"]),
    "blogdump": (["--frob"], ["nosuch.log"]),
    "cardimg": (["frob", "x"], ["ls", "nosuch.img"]),
    "codecrun": (["frob"], ["decode", "nosuch.264", "out.yuv"]),
    "fwhost": (["nosuch.bin", "--frob"], ["nosuch.bin"]),
    "kshell": (["a", "b"], ["nosuch.ks"]),
    "ldecpack": (["a"], ["nosuch.bin", "out.bin"]),
    "movread": (["a"], ["nosuch.img", "\\A.MTS", "out.ts"]),
    "movwrite": (["a"], ["nosuch.img", "in.ts"]),
    "mp4play": (["a"], ["nosuch.img", "\\A.MP4", "v.264", "a.aac"]),
    "monkey": (["frob"], ["check", "nosuch.txt"]),
    "mp4rec": (["a"], ["nosuch.img", "in.mp4"]),
    "mp4remux": (["a"], ["nosuch.mp4", "out.mp4"]),
    "mprfea": (["frob"], ["rec", "folder", "nosuch.mp4", "1"]),
    "osdtables": (["out.cpp"], ["out.cpp", "nosuch.scene"]),
    "scenegen": (["out"], ["folder", "nosuch.scene"]),
    "testcmd": (["--frob"], ["cmnsrv", "thread"]),
    "varseltool": (["frob"], ["filewrite", "nosuch.bin", "/x"]),
}
CAMERA_TOOLS = ("adjcmd", "testcmd")


def run(path, args, cwd):
    command = ([sys.executable, path] if path.endswith(".py") else [path]) + args
    env = dict(os.environ, CAMERA_ROOT=os.path.join(cwd, "root"), CAMERA_TIME="virtual")
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, errors="replace",
                          stdin=subprocess.DEVNULL, timeout=120)
    return done.returncode, done.stdout, done.stderr


def main(argv):
    tools = dict(arg.split("=", 1) for arg in argv)
    failures = []
    unknown = sorted(set(tools) - set(TABLE))
    if unknown:
        failures.append(f"no row for {', '.join(unknown)}")
    scratch = tempfile.mkdtemp(prefix="tool-convention-")
    try:
        for name, path in sorted(tools.items()):
            if name not in TABLE:
                continue
            usage_args, missing_args = TABLE[name]
            cwd = os.path.join(scratch, name)
            os.makedirs(os.path.join(cwd, "folder"))
            status, out, err = run(path, ["--help"], cwd)
            if status != 0 or not out.strip():
                failures.append(f"{name} --help: status {status}, {len(out)} bytes on standard output")
            status, out, err = run(path, usage_args, cwd)
            if status != 2 or not err.strip():
                failures.append(f"{name} {' '.join(usage_args)}: status {status} (a usage error is 2): {err.strip()[:200]}")
            status, out, err = run(path, missing_args, cwd)
            # The file by its name and the reason in words (for the tools of a running camera,
            # the root without one).
            named = ("nosuch" in err and "no such" in err.lower()) or (name in CAMERA_TOOLS and "no camera" in err)
            if status != 1 or not named:
                failures.append(f"{name} {' '.join(missing_args)}: status {status} (a refusal is 1, naming the file): "
                                f"{err.strip()[:200]}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for line in failures:
        print(line)
    print(f"{len(tools)} tools, {len(failures)} failed checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
