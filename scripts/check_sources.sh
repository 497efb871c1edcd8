#!/usr/bin/env bash
# Checks the rules every source file keeps that the compiler cannot see:
#  - product code waits, sleeps and locks only through platform/ (sys::Mutex, sys::sleep_ns,
#    posix::poll ...), so that virtual time sees every wait;
#  - no test sleeps on real time;
#  - code, tests and their names speak of the system, not of the documents it was built from.
#  - a test's assertion is never the bare body of an if (GCC's ambiguous-else warning);
#  - every name a README's "Names" list gives the code is one the sources hold.
# Prints each offending line and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
report() {  # what, then grep output
  local what=$1 found=$2
  if [ -n "$found" ]; then
    echo "check_sources: $what:" >&2
    echo "$found" >&2
    status=1
  fi
}

product=(app fs recsrv mprsrv connect gui drivers mpr ifo mp4lib avindex flashbackup libs)
existing=()
for d in "${product[@]}"; do [ -d "$d" ] && existing+=("$d"); done

host_waits='std::mutex|std::recursive_mutex|std::shared_mutex|std::condition_variable|std::this_thread::sleep|std::thread\b|std::jthread|\busleep\(|(?<!posix::)\bnanosleep\(|\bsleep\([0-9]|pthread_mutex_lock|pthread_cond_wait'
report "product code waits or locks outside the platform" \
  "$(git grep -nP "$host_waits" -- "${existing[@]/%//*.cpp}" "${existing[@]/%//*.h}" ':!*/tests/*' 2>/dev/null)"
# A test that must pause on real time (another process, a real interrupt) says so on the
# line: "real time:" in its comment.
report "a test sleeps on real time" \
  "$(git grep -nE 'std::this_thread::sleep|\busleep\(' -- '*/tests/*.cpp' '*/tests/*.h' 2>/dev/null | grep -v 'real time:')"
# GCC (the release and ARM builds) warns of an ambiguous else where a test's assertion is the
# whole body of an if without an else (GoogleTest's macros end in an if-else of their own);
# Clang, which builds the tests here, does not, so the ARM build met them one at a time.
report "a test's assertion is the bare body of an if (braces, or GCC's -Wdangling-else fails)" \
  "$(git grep -lE '\bif \(.*\) (ASSERT|EXPECT)_[A-Z_]+\(' -- '*.cpp' '*.h' 2>/dev/null |
     xargs -r perl -ne 'if (defined $held) { print "$ARGV:$at: $held" unless /^\s*else\b/; undef $held }
                        if (/^\s*(\}\s*else\s+)?if \(.*\)\s+(ASSERT|EXPECT)_[A-Z_]+\(/) { ($held, $at) = ($_, $.) }
                        if (eof) { print "$ARGV:$at: $held" if defined $held; undef $held; close ARGV }')"
# The design documents named as such (the section word as a noun, with an article, in the
# plural or possessive, or numbered), never the word inside a name (a type called so): every
# text file the repository keeps, this one aside.
documents='Parts\b|\bPart'"'"'s\b|\bPart [0-9]+\.[0-9]+|\b([Tt]he|[Aa]|[Tt]his|[Tt]hat|[Ee]ach|[Ee]very|[Ii]ts|[Tt]heir|[Ii]n|[Bb]y|[Ff]rom|[Pp]er|[Ss]ee|[Oo]ne|[Aa]nother|[Oo]ther|[Ww]hose|[Ss]ame) Parts?\b|piece-[0-9]+|[Ss]pecification|\bthe spec\b'
# Exact identifiers that hold the word and are still no document's name: the image engine's
# interface name for freeing a cache's areas (callers outside the file server call it so). A
# line is refused when the word is left on it once these names are taken out.
allowed_names=(file_img_FreeCacheParts)
allowed_re="\\b($(IFS='|'; echo "${allowed_names[*]}"))\\b"
report "a source names the documents it was built from" \
  "$(git grep -nIE "$documents" -- . ':!scripts/check_sources.sh' 2>/dev/null |
     ALLOWED="$allowed_re" DOCUMENTS="$documents" \
     perl -ne '($s = $_) =~ s/$ENV{ALLOWED}//g; print if $s =~ /$ENV{DOCUMENTS}/')"
# A module's README lists the names its code gives things another document names otherwise
# ("- `TheirName` -> `ourName` ..."): the code's name must be one the sources hold, or the line
# points a reader at nothing (a rename undone, a function gone).
report "a README's name list names what no source holds" \
  "$(python3 - <<'PY'
import re, subprocess
def listed(*patterns):
    return subprocess.run(["git", "ls-files", "-z", *patterns], capture_output=True, text=True).stdout.split("\0")
names = set()
for path in listed("*.cpp", "*.h", "*.c", "*.py", "*.sh", "*.cmake", "*CMakeLists.txt", "*.txt", "*.html", "*.js"):
    if path:
        with open(path, errors="ignore") as f:
            names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", f.read()))
for path in listed("*README.md"):
    if not path:
        continue
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Names\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    for line in (section.group(1).split("\n") if section else []):
        m = re.match(r"- `[^`]+` -> `([^`]+)`", line)
        if not m:
            continue
        ours = re.sub(r"\(.*", "", m.group(1)).split("::")[-1].split(".")[-1].strip()
        if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", ours) and ours not in names:
            print(f"{path}: {line[:120]}")
PY
)"
exit $status
