#!/usr/bin/env python3
"""Checks the floors of the library graph that the compiler cannot see.

Reads every CMakeLists.txt of the checkout: the libraries (camera_library, add_library), their
dependencies (camera_library's DEPS, target_link_libraries) and the test programs (camera_test's
DEPS). A library of the media runtime's ground (GROUND below) must not depend, directly or not,
on a library above it, that is on one that itself depends on it: a lower layer calls up only
through the pointers the program start installs (CmnUpcalls, MprUpcalls, the modules' own
Set... entries), never through a link, since one loop through the ground makes every test
program link the world. No ground library may sit in a loop at all.

Prints the loops (groups of libraries that reach each other) that remain, and exits 1 when one
holds a library of the ground, naming the path back from the nearest library above it.

  check_layers.py             the check (scripts/test.sh runs it first)
  check_layers.py --stats     also the graph's figures: libraries, edges, loops, and how many
                              of the project's libraries each test program reaches
  check_layers.py --links DIR the same figures from the link lines of a configured build
                              folder (DIR/build.ninja), the libraries the linker is really given
"""
import os
import re
import statistics
import sys

# The media runtime's ground: what every layer above builds on.
GROUND = ["mpr_utils", "mpr_memlib", "mpr_filter", "mp4lib", "ifo_framework",
          "flashbackup_backuplib", "fs_fsys", "app_sys"]

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SKIP_DIRS = {".git", ".ci"}


def cmake_files():
    for top, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(top, ROOT)
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIP_DIRS and not (rel == "." and d.startswith("build")))
        if "CMakeLists.txt" in files:
            yield os.path.join(top, "CMakeLists.txt")


COMMAND = re.compile(r"\b(camera_library|camera_test_library|camera_test|add_library|add_executable|target_link_libraries)\s*\(")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT"}


def calls(text):
    """(command, words) of each call of the commands the graph reads."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in COMMAND.finditer(text):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.group(1), text[m.end():i - 1].split()


def read_graph():
    libraries, programs = {}, {}  # name -> set of the names it links
    links = []                    # (target, words) of target_link_libraries, resolved last
    for path in cmake_files():
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for command, words in calls(text):
            if not words:
                continue
            name = words[0]
            if command in ("camera_library", "camera_test_library"):
                deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
                libraries.setdefault(name, set()).update(deps)
            elif command == "add_library":
                libraries.setdefault(name, set())
            elif command == "camera_test":
                deps = []
                if "DEPS" in words:
                    for w in words[words.index("DEPS") + 1:]:
                        if w in ("SOURCES", "TIMEOUT", "SHARE_PROCESS", "BATCHES"):
                            break
                        deps.append(w)
                programs.setdefault(name, set()).update(deps)
            elif command == "add_executable":
                programs.setdefault(name, set())
            else:
                links.append((name, [w for w in words[1:] if w not in KEYWORDS]))
    for name, deps in links:
        if name in libraries:
            libraries[name].update(deps)
        elif name in programs:
            programs[name].update(deps)
    # Only the project's own libraries (not GTest::gtest, ZLIB::ZLIB, ${CMAKE_DL_LIBS}).
    for table in (libraries, programs):
        for name in table:
            table[name] = {d for d in table[name] if d in libraries and d != name}
    return libraries, programs


def loops(graph):
    """The strongly connected groups of more than one library (Tarjan's, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return sorted(found, key=lambda g: (-len(g), g))


def path(graph, source, target):
    """A shortest dependency path from source to target."""
    before, frontier = {source: None}, [source]
    while frontier:
        following = []
        for node in frontier:
            for child in sorted(graph[node]):
                if child not in before:
                    before[child] = node
                    following.append(child)
        frontier = following
    if target not in before:
        return []
    way = [target]
    while way[-1] != source:
        way.append(before[way[-1]])
    return way[::-1]


def reach(graph, start):
    seen, todo = set(), list(graph.get(start, ()))
    while todo:
        node = todo.pop()
        if node not in seen:
            seen.add(node)
            todo.extend(graph.get(node, ()))
    return seen


def print_counts(what, counts):
    values = sorted(counts.values())
    print(f"{what}: {len(values)} test programs, median {statistics.median(values):g} "
          f"of the project's libraries, {sum(v >= 80 for v in values)} link 80 or more")
    for name in ("mp4lib_tests",):
        if name in counts:
            print(f"  {name}: {counts[name]}")


def link_lines(build, libraries):
    """The project's libraries on each test program's link line in DIR/build.ninja."""
    counts, upper = {}, {}
    archive = re.compile(r"(?:^|/)lib(\w+)\.a$")
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        m = re.match(r"build tests/(\w+): CXX_EXECUTABLE_LINKER__", line)
        if not m:
            continue
        names = set()
        for word in re.split(r"[ |]+", line):
            a = archive.search(word)
            if a and a.group(1) in libraries:
                names.add(a.group(1))
        for follow in lines[i + 1:i + 12]:  # the statement's LINK_LIBRARIES
            if follow.strip().startswith("LINK_LIBRARIES"):
                for word in follow.split():
                    a = archive.search(word)
                    if a and a.group(1) in libraries:
                        names.add(a.group(1))
        counts[m.group(1)] = len(names)
        upper[m.group(1)] = sorted(n for n in names if re.match(r"(app|fs|mprsrv|avindex)_", n))
    return counts, upper


def main(argv):
    libraries, programs = read_graph()
    remaining = loops(libraries)
    status = 0
    for name in GROUND:
        if name not in libraries:
            print(f"check_layers: {name} is no library of the checkout any more: "
                  f"update GROUND in scripts/check_layers.py", file=sys.stderr)
            status = 1
    for group in remaining:
        for name in GROUND:
            if name in group:
                outside = [n for n in group if n != name]
                # The nearest library of the loop above it, and the way back down.
                above = min(outside,
                            key=lambda n: (len(path(libraries, name, n)) + len(path(libraries, n, name)), n))
                way = path(libraries, name, above) + path(libraries, above, name)[1:]
                print(f"check_layers: {name} (the media runtime's ground) depends on {above} above it: "
                      f"{' -> '.join(way)}", file=sys.stderr)
                status = 1
    for group in remaining:
        print(f"check_layers: a loop of {len(group)} libraries remains: {' '.join(group)}")
    if "--stats" in argv or "--links" in argv:
        edges = sum(len(d) for d in libraries.values())
        print(f"DEPS graph: {len(libraries)} libraries, {edges} edges, loops of "
              f"{', '.join(str(len(g)) for g in remaining) or 'none'}")
        for name in GROUND:
            if name in libraries:
                print(f"  {name} reaches {len(reach(libraries, name))} libraries")
        tests = {p: d for p, d in programs.items() if p.endswith("_tests")}
        print_counts("DEPS graph", {p: len(set().union(d, *(reach(libraries, x) for x in d)))
                                    for p, d in tests.items()})
    if "--links" in argv:
        build = argv[argv.index("--links") + 1]
        counts, upper = link_lines(build, libraries)
        print_counts(f"link lines of {build}", counts)
        if "mp4lib_tests" in upper:
            print(f"  mp4lib_tests' app_, fs_, mprsrv_, avindex_ libraries: {' '.join(upper['mp4lib_tests']) or 'none'}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
