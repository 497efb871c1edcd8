#!/usr/bin/env python3
"""Checks the floors of the library graph that the compiler cannot see.

Reads every CMakeLists.txt of the checkout: the libraries (camera_library, camera_headers,
camera_test_library, add_library), their sources and headers, their dependencies (DEPS,
target_link_libraries) and the test programs (camera_test's DEPS). Then the sources: each
quoted #include of a library's files. It fails (exit 1, the path on standard error) when

  - a library of the media runtime's ground (GROUND below) sits in a loop: a lower layer calls
    up only through the pointers the program start installs (CmnUpcalls, MprUpcalls, the
    modules' own Set... entries), never through a link, since one loop through the ground
    makes every test program link the world;
  - a loop of libraries spans two top folders (app/ and fs/, mpr/ and ifo/, ...);
  - a loop of libraries inside one top folder: modules that call each other are one library
    (a subsystem's modules, made by their common folder from their folders' sources), or
    the lower calls up through a pointer the program start installs;
  - a library's file includes a header of a library it does not depend on, directly or
    through its dependencies: an include that reaches up (or across) past the link graph.

A header belongs to the target that lists it (camera_headers: a module's headers that others
use without its code), else to the library that lists the source of the same name beside it,
else to the libraries with sources in its folder; a header in a folder of no library (a
header-only helper such as platform/bytes) belongs to whoever includes it, so its own
includes count as the includer's. The cases' own files (a tests/ folder) are not read: a test
program links what its cases use.

The floor of a library is 1 when it depends on no library of the project, else one more than
the highest floor it depends on (a loop stands on one floor). Prints each top folder's floors
and what it may call.

  check_layers.py              the check and the top folders' floors (scripts/test.sh runs it first)
  check_layers.py --floors DIR the same for the sub-folders of DIR (a top folder), as its README shows them
  check_layers.py --libraries  also each library's floor, folder and what it depends on
  check_layers.py --stats      also the graph's figures: libraries, edges, loops, and how many
                               of the project's libraries each test program reaches
  check_layers.py --links DIR  the same figures from the link lines of a configured build
                               folder (DIR/build.ninja), the libraries the linker is really given
  check_layers.py --brought PROGRAM  the libraries a test program links, each under the entry of
                               its DEPS that brings it (the entry that brings most first)
  check_layers.py --tables     says which documents' floors' tables are not the graph's (1 when one is not)
  check_layers.py --write-tables  renews them (docs/layout.md, each top folder's README.md)
  check_layers.py --root DIR   checks the tree at DIR instead of this checkout
"""
import os
import re
import statistics
import sys

# The media runtime's ground: what every layer above builds on.
GROUND = ["mpr_utils", "mpr_memlib", "mpr_filter", "mp4lib", "ifo_framework",
          "flashbackup_backuplib", "fs_fsys", "app_sys"]

# Includes that still reach past the link graph, by (including library, header): each is to
# go, and one that no longer occurs fails too, so that the list only shrinks.
KNOWN_INCLUDES = {}

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SKIP_DIRS = {".git", ".ci"}
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp", ".inc")


def walk(root):
    """(folder relative to root, file names) of the checkout, without build folders."""
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIP_DIRS and not (rel == "." and d.startswith("build")))
        yield ("" if rel == "." else rel), files


COMMAND = re.compile(r"\b(camera_library|camera_headers|camera_test_library|camera_test|add_library|"
                     r"add_executable|target_link_libraries|camera_unity_add_sources|target_sources|set)\s*\(")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT"}
TEST_WORDS = ("SOURCES", "TIMEOUT", "SHARE_PROCESS", "SHARE_ALL", "BATCHES")


def calls(text):
    """(command, words) of each call of the commands the graph reads."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in COMMAND.finditer(text):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.group(1), text[m.end():i - 1].split()


def section(words, keyword, ends):
    """The words after keyword up to the next of ends."""
    if keyword not in words:
        return []
    found = []
    for w in words[words.index(keyword) + 1:]:
        if w in ends:
            break
        found.append(w)
    return found


class Graph:
    """The project's targets as the CMake files declare them."""

    def __init__(self, root):
        self.root = root
        self.libraries = {}   # name -> set of the project's libraries it links
        self.programs = {}    # test program -> set of the project's libraries it links
        self.executables = {}  # other program -> set of the project's libraries it links
        self.folder = {}      # library -> folder of the CMakeLists.txt that makes it
        self.kind = {}        # library -> the command that made it
        self.sources = {}     # target -> files it lists (paths from the root)
        self._read()

    def _read(self):
        links = []  # (target, words) of target_link_libraries, resolved last
        for rel, files in walk(self.root):
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(self.root, rel, "CMakeLists.txt"), encoding="utf-8") as f:
                text = f.read()
            variables = {}
            for command, words in calls(text):
                if not words:
                    continue
                if command == "set":
                    variables[words[0]] = words[1:]
                    continue
                expanded = []
                for w in words:
                    m = re.fullmatch(r"\$\{(\w+)\}", w)
                    expanded.extend(variables.get(m.group(1), []) if m else [w])
                if not expanded:
                    continue
                name, words = expanded[0], expanded[1:]
                if command in ("camera_library", "camera_headers", "camera_test_library"):
                    self._library(name, rel, command)
                    self.libraries[name].update(section(words, "DEPS", ("SOURCES", "HEADERS")))
                    listed = section(words, "HEADERS" if command == "camera_headers" else "SOURCES", ("DEPS",))
                    self._list(name, rel, listed)
                elif command == "add_library":
                    self._library(name, rel, command)
                    self._list(name, rel, [w for w in words if w not in KEYWORDS])
                elif command in ("camera_unity_add_sources", "target_sources"):
                    self._list(name, rel, [w for w in words if w not in KEYWORDS])
                elif command == "camera_test":
                    self.programs.setdefault(name, set()).update(section(words, "DEPS", TEST_WORDS))
                elif command == "add_executable":
                    self.executables.setdefault(name, set())
                    self._list(name, rel, words)
                else:
                    links.append((name, [w for w in words if w not in KEYWORDS]))
        for name, deps in links:
            for table in (self.libraries, self.programs, self.executables):
                if name in table:
                    table[name].update(deps)
        # Only the project's own libraries (not GTest::gtest, ZLIB::ZLIB, ${CMAKE_DL_LIBS}).
        for table in (self.libraries, self.programs, self.executables):
            for name in table:
                table[name] = {d for d in table[name] if d in self.libraries and d != name}

    def _library(self, name, rel, command):
        self.libraries.setdefault(name, set())
        self.folder.setdefault(name, rel)
        self.kind.setdefault(name, command)

    def _list(self, name, rel, words):
        for w in words:
            if "$" in w or not w.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(rel, w))
            self.sources.setdefault(name, []).append(path)

    def top(self, name):
        return self.folder[name].split("/")[0] or "."

    def is_test_library(self, name):
        return self.kind[name] == "camera_test_library"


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


def round_trip(graph, a, b):
    """A -> ... -> B -> ... -> A, the shortest way there and back."""
    return path(graph, a, b) + path(graph, b, a)[1:]


def reach(graph, start):
    seen, todo = set(), list(graph.get(start, ()))
    while todo:
        node = todo.pop()
        if node not in seen:
            seen.add(node)
            todo.extend(graph.get(node, ()))
    return seen


def floors(graph):
    """Each library's floor: 1 on no library, else one above the highest it depends on; the
    libraries of a loop share one floor."""
    group = {name: (name,) for name in graph}
    for members in loops(graph):
        for name in members:
            group[name] = tuple(members)
    floor = {}
    for start in sorted(graph):
        work = [group[start]]
        while work:
            members = work[-1]
            if members in floor:
                work.pop()
                continue
            below = {group[d] for m in members for d in graph[m]} - {members}
            waiting = [g for g in sorted(below) if g not in floor]
            if waiting:
                work.extend(waiting)
                continue
            floor[members] = 1 + max((floor[g] for g in below), default=0)
            work.pop()
    return {name: floor[group[name]] for name in graph}


# --- the includes ---------------------------------------------------------------------------

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


class Owners:
    """Which targets each file of the checkout belongs to."""

    def __init__(self, graph):
        self.graph = graph
        # A file a library, header target or test library lists belongs to it; a file only
        # the loadable or shared twin of a library lists (a module's own entry) to the twin.
        first, second = {}, {}
        for name, files in graph.sources.items():
            if name not in graph.libraries:
                continue
            table = first if graph.kind[name] != "add_library" else second
            for f in files:
                table.setdefault(f, set()).add(name)
        for f, names in second.items():
            first.setdefault(f, names)
        self.listed = first
        self.in_folder = {}
        for f, names in first.items():
            if f.endswith(SOURCE_SUFFIXES):
                self.in_folder.setdefault(os.path.dirname(f), set()).update(names)

    def of(self, f):
        if f in self.listed:
            return self.listed[f]
        if not f.endswith(HEADER_SUFFIXES):
            return set()
        stem = os.path.splitext(f)[0]
        for suffix in SOURCE_SUFFIXES:
            if stem + suffix in self.listed:
                return self.listed[stem + suffix]
        return self.in_folder.get(os.path.dirname(f), set())


class Includes:
    """The quoted includes of each file, resolved as the compiler does: beside the file
    first, then from the root."""

    def __init__(self, root):
        self.root = root
        self.cache = {}

    def __call__(self, f):
        if f not in self.cache:
            found = []
            try:
                with open(os.path.join(self.root, f), encoding="utf-8", errors="replace") as stream:
                    text = stream.read()
            except OSError:
                text = ""
            for m in INCLUDE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                for candidate in (os.path.join(os.path.dirname(f), m.group(1)), m.group(1)):
                    candidate = os.path.normpath(candidate)
                    if os.path.isfile(os.path.join(self.root, candidate)):
                        found.append((line, candidate))
                        break
            self.cache[f] = found
        return self.cache[f]


def upward_includes(graph):
    """(library, file, line, header, header's owners) of each include of a library's files
    that reaches a library it does not depend on."""
    owners, includes = Owners(graph), Includes(graph.root)
    reaches = {name: reach(graph.libraries, name) | {name} for name in graph.libraries}
    files_of = {}
    for f, names in owners.listed.items():
        for name in names:
            files_of.setdefault(name, set()).add(f)
    for rel, files in walk(graph.root):
        for f in files:
            if f.endswith(HEADER_SUFFIXES):
                f = os.path.join(rel, f)
                for name in owners.of(f):
                    files_of.setdefault(name, set()).add(f)
    found = []
    for name in sorted(files_of):
        if name not in graph.libraries:
            continue
        for f in sorted(files_of[name]):
            if "tests" in f.split("/"):
                continue  # the cases' own helpers: a test program links what its cases use
            # A header that belongs to several libraries (one folder, two libraries) counts as
            # each's: its include holds when one of them may reach the header.
            mine = owners.of(f)
            seen, todo = {f}, [f]
            while todo:
                current = todo.pop()
                for line, header in includes(current):
                    theirs = owners.of(header)
                    if not theirs:
                        # A header-only helper of no library: its includes are the includer's.
                        if header not in seen:
                            seen.add(header)
                            todo.append(header)
                        continue
                    if any(theirs & reaches[m] for m in mine):
                        continue
                    found.append((name, current, line, header, sorted(theirs)))
    unique = {}
    for item in found:
        unique.setdefault((item[1], item[2], item[3]), item)
    return sorted(unique.values(), key=lambda i: (i[1], i[2]))


# --- the printouts --------------------------------------------------------------------------

def folder_rows(graph, floor, parent=None):
    """(folder, lowest floor, highest floor, folders it calls) of the top folders, or of the
    module folders inside parent (each folder whose CMakeLists.txt makes libraries); a row
    calls the top folders outside parent, and the module folders inside it."""
    def inside(name):
        """The library's folder; for one that the top folder itself makes from the sources
        of its sub-folders (a subsystem whose modules call each other, one library), the
        top folder with those sub-folders: app/{core/app,ui}."""
        folder = graph.folder[name]
        if folder != parent:
            return folder
        subs = {os.path.dirname(f[len(folder) + 1:])
                for f in graph.sources.get(name, []) if f.endswith(SOURCE_SUFFIXES)}
        subs = {s for s in subs if not any(s.startswith(t + "/") for t in subs)}
        if len(subs) < 2 or "" in subs:
            return folder
        return f"{folder}/{{{','.join(sorted(subs))}}}"

    def row_of(name):
        parts = graph.folder[name].split("/")
        if parent is None:
            return parts[0] or "."
        if parts[0] != parent:
            return None
        return inside(name)

    def called_as(name, row):
        parts = graph.folder[name].split("/")
        if parent is not None and parts[0] == parent:
            return inside(name)
        return parts[0] or "."

    # A folder's header targets (camera_headers) stand where their users need them: they set
    # no floor of the folder's unless it has nothing else, and a folder reached through them
    # alone is called for its headers.
    rows, headers_only = {}, {}
    for name in sorted(graph.libraries, key=lambda n: graph.kind[n] == "camera_headers"):
        if graph.is_test_library(name):
            continue
        row = row_of(name)
        if row is None:
            continue
        if graph.kind[name] == "camera_headers" and row in rows:
            continue
        low, high, called = rows.get(row, (floor[name], floor[name], {}))
        for d in graph.libraries[name]:
            if graph.is_test_library(d):
                continue
            folder = called_as(d, row)
            called[folder] = called.get(folder, True) and graph.kind[d] == "camera_headers"
        rows[row] = (min(low, floor[name]), max(high, floor[name]), called)
    return sorted((row, low, high, [f + (" (headers)" if called[f] else "") for f in sorted(called) if f != row])
                  for row, (low, high, called) in rows.items())


def slash(called):
    """app/extif (headers) -> app/extif/ (headers)"""
    folder, _, rest = called.partition(" ")
    return folder + "/" + (" " + rest if rest else "")


def quoted(called):
    folder, _, rest = called.partition(" ")
    return f"`{folder}/`" + (" " + rest if rest else "")


def print_floors(rows, out):
    width = max([len(r[0]) + 1 for r in rows] + [6])
    for row, low, high, called in rows:
        floors_text = f"{low}" if low == high else f"{low}-{high}"
        print(f"  {row + '/':<{width}} floor {floors_text:<6} calls {' '.join(slash(c) for c in called) or '-'}",
              file=out)


# The floors' tables in the documents: docs/layout.md shows the top folders, each top
# folder's README.md its sub-folders, between these two lines (--write-tables renews them).
TABLE_BEGIN = "<!-- the floors, as scripts/check_layers.py prints them (--write-tables renews this table) -->"
TABLE_END = "<!-- end of the floors -->"


def table(rows):
    """The markdown table of folder rows."""
    lines = ["| folder | floor | may call |", "|---|---|---|"]
    for row, low, high, called in rows:
        floors_text = f"{low}" if low == high else f"{low}-{high}"
        lines.append(f"| `{row}/` | {floors_text} | {', '.join(quoted(c) for c in called) or '-'} |")
    return "\n".join(lines) + "\n"


def document_tables(graph, floor):
    """(document path, the table it shows) of docs/layout.md and each top folder's README."""
    found = [("docs/layout.md", table(folder_rows(graph, floor)))]
    for top in sorted({graph.top(n) for n in graph.libraries}):
        if os.path.isfile(os.path.join(graph.root, top, "README.md")):
            found.append((f"{top}/README.md", table(folder_rows(graph, floor, top))))
    return found


def stale_tables(graph, floor, write=False):
    """The documents whose floors' table differs from the graph's (renewed when write)."""
    stale = []
    for document, wanted in document_tables(graph, floor):
        path = os.path.join(graph.root, document)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        begin, end = text.find(TABLE_BEGIN), text.find(TABLE_END)
        if begin < 0 or end < begin:
            stale.append(f"{document}: no floors' table")
            continue
        shown = text[begin + len(TABLE_BEGIN):end].strip("\n") + "\n"
        if shown != wanted:
            stale.append(f"{document}: its floors' table is not the graph's")
            if write:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text[:begin + len(TABLE_BEGIN)] + "\n" + wanted + text[end:])
    return stale


def print_counts(what, counts):
    values = sorted(counts.values())
    largest = max(sorted(counts), key=lambda p: counts[p])
    print(f"{what}: {len(values)} test programs, median {statistics.median(values):g} "
          f"of the project's libraries, largest {counts[largest]} ({largest}), "
          f"{sum(v > 100 for v in values)} over 100, {sum(v >= 80 for v in values)} link 80 or more")
    for name in ("mp4lib_tests",):
        if name in counts:
            print(f"  {name}: {counts[name]}")


def brought(graph, program, out, err):
    """Prints the program's libraries by the entry of its DEPS that brings them: the entries in
    the order of how many they bring, each with what no entry before it brought. 1 when the
    program is none of the checkout's."""
    if program not in graph.programs:
        print(f"check_layers: {program} is no test program of the checkout", file=err)
        return 1
    linked = {n for n in graph.libraries if graph.kind[n] != "camera_headers"}
    reached = {d: (reach(graph.libraries, d) | {d}) & linked for d in graph.programs[program]}
    total = set().union(*reached.values()) if reached else set()
    print(f"check_layers: {program} links {len(total)} of the project's libraries", file=out)
    seen = set()
    for entry in sorted(reached, key=lambda d: (-len(reached[d]), d)):
        new = sorted(reached[entry] - seen)
        seen |= reached[entry]
        print(f"  {entry:<32} {len(new):>3}  {' '.join(new) or '-'}", file=out)
    return 0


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


# --- the check ------------------------------------------------------------------------------

def check(graph, err):
    """Prints each fault on err; 1 when there is one."""
    libraries = graph.libraries
    remaining = loops(libraries)
    status = 0

    def fail(text):
        nonlocal status
        print(f"check_layers: {text}", file=err)
        status = 1

    for name in GROUND:
        if name not in libraries:
            fail(f"{name} is no library of the checkout any more: update GROUND in scripts/check_layers.py")
    for group in remaining:
        for name in GROUND:
            if name in group:
                outside = [n for n in group if n != name]
                # The nearest library of the loop above it, and the way back down.
                above = min(outside, key=lambda n: (len(round_trip(libraries, name, n)), n))
                fail(f"{name} (the media runtime's ground) depends on {above} above it: "
                     f"{' -> '.join(round_trip(libraries, name, above))}")
    for group in remaining:
        tops = sorted({graph.top(n) for n in group})
        if len(tops) > 1:
            # The shortest way round through two libraries of different folders.
            pairs = [(a, b) for a in group for b in group if graph.top(a) < graph.top(b)]
            a, b = min(pairs, key=lambda p: (len(round_trip(libraries, *p)), p))
            fail(f"a loop of {len(group)} libraries spans {', '.join(t + '/' for t in tops)}: "
                 f"{' -> '.join(round_trip(libraries, a, b))}")
        else:
            first = group[0]
            way = min((round_trip(libraries, first, n) for n in group[1:]), key=len)
            fail(f"a loop of {len(group)} libraries in {tops[0]}/: {' '.join(group)}; "
                 f"one way round: {' -> '.join(way)}")
    seen_known = set()
    for name, f, line, header, theirs in upward_includes(graph):
        if (name, header) in KNOWN_INCLUDES:
            seen_known.add((name, header))
            continue
        fail(f"{f}:{line}: {name} includes {header} of {' or '.join(theirs)}, a library it does not "
             f"depend on: {name} -> ... never reaches {theirs[0]}")
    for name, header in sorted(set(KNOWN_INCLUDES) - seen_known):
        if name in libraries:
            fail(f"{name} no longer includes {header} past its links: remove it from KNOWN_INCLUDES "
                 f"in scripts/check_layers.py")
    return status, remaining


def main(argv, out=sys.stdout, err=sys.stderr):
    root = ROOT
    if "--root" in argv:
        root = os.path.abspath(argv[argv.index("--root") + 1])
    graph = Graph(root)
    libraries = graph.libraries
    status, remaining = check(graph, err)
    floor = floors(libraries)
    if "--floors" in argv:
        parent = argv[argv.index("--floors") + 1].strip("/")
        print(f"check_layers: the floors of {parent}/ (1: on no library of the project)", file=out)
        print_floors(folder_rows(graph, floor, parent), out)
    else:
        print("check_layers: the floors of the top folders (1: on no library of the project)", file=out)
        print_floors(folder_rows(graph, floor), out)
    if "--tables" in argv or "--write-tables" in argv:
        for line in stale_tables(graph, floor, write="--write-tables" in argv):
            renewed = "--write-tables" in argv and line.endswith("not the graph's")
            print(f"check_layers: {line}{' (renewed)' if renewed else ''}", file=err)
            if "--tables" in argv:
                status = 1
    if "--libraries" in argv:
        for name in sorted(libraries, key=lambda n: (floor[n], n)):
            print(f"  {floor[name]:>3} {name:<36} {graph.folder[name] + '/':<44} "
                  f"{' '.join(sorted(libraries[name])) or '-'}", file=out)
    if "--stats" in argv or "--links" in argv:
        edges = sum(len(d) for d in libraries.values())
        linked = {n for n in libraries if graph.kind[n] != "camera_headers"}
        print(f"DEPS graph: {len(libraries)} libraries ({len(libraries) - len(linked)} of them header targets), {edges} edges, loops of "
              f"{', '.join(str(len(g)) for g in remaining) or 'none'}", file=out)
        for name in GROUND:
            if name in libraries:
                print(f"  {name} reaches {len(reach(libraries, name))} libraries", file=out)
        # Header targets link nothing: the figures count the libraries a program links.
        linked = {n for n in libraries if graph.kind[n] != "camera_headers"}
        tests = {p: d for p, d in graph.programs.items() if p.endswith("_tests")}
        print_counts("DEPS graph", {p: len(set().union(d, *(reach(libraries, x) for x in d)) & linked)
                                    for p, d in tests.items()})
    if "--brought" in argv:
        status = brought(graph, argv[argv.index("--brought") + 1], out, err) or status
    if "--links" in argv:
        build = argv[argv.index("--links") + 1]
        counts, upper = link_lines(build, libraries)
        print_counts(f"link lines of {build}", counts)
        if "mp4lib_tests" in upper:
            print(f"  mp4lib_tests' app_, fs_, mprsrv_, avindex_ libraries: {' '.join(upper['mp4lib_tests']) or 'none'}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
