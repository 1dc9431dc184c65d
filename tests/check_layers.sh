#!/usr/bin/env bash
# The layers' boundary, read from the code's own include lines and CMake files.
#   check_layers.sh SOURCE_DIR
#
# Each file of src/ belongs to one room; from the bottom up:
#   base          src/angles/wide/: the wide integers, their root and what
#                 differs between compilers, which every layer above may use
#   unit          src/angles/unit/ and its public value types
#                 (angles/extended_value*.h, angles/extended_failures.h)
#   computation   the rest of src/angles/ and include/angles/*.h
#   app           src/app/ and include/angles/app/
#   stream        src/stream/ and include/angles/stream/
#   platform      src/platform/ (the programs' own; never installed)
#   c             src/bindings/c/ and include/angles/angles.h
#   programs      src/main/ (angles), src/batch/ (angles-batch)
#   bindings      src/bindings/NAME/ (but c)
# A file may include what is below its room or in it, never above: the unit
# never the computation, the text layer never the stream, no layer a program
# or a binding. The stream and the platform stand side by side and include
# neither the other. A program includes public headers, the platform, its
# own folder and the main routine of the front end (src/app/main_routine.h,
# which the angles program's entry points run); a binding public headers and
# its own folder. Private headers
# are named by their path from the top ("src/angles/whole_degree.h"); a bare
# quoted name is a file beside the including one.
#
# And no src/ folder is on a PUBLIC or INTERFACE include path of a target,
# however the path is written (src/ itself, a folder in it, or the top of
# the tree, which holds it).
set -euo pipefail
root=$(cd "$1" && pwd)
exec /usr/bin/python3 - "$root" <<'EOF'
import os, re, sys

root = sys.argv[1]
rank = {"base": 0, "unit": 1, "computation": 2, "app": 3, "stream": 4, "platform": 4,
        "c": 5, "programs": 6, "bindings": 6}
problems = []

def room(path):
    """The room of a file or header, by its path from the top of the tree."""
    p = path
    if p.startswith("include/"):
        name = p[len("include/"):]
        if name.startswith("angles/app/"):
            return "app"
        if name.startswith("angles/stream/"):
            return "stream"
        if name in ("angles/angles.h", "angles/angles_version.h"):
            return "c"
        if re.fullmatch(r"angles/extended_(value\w*|failures|unit_config)\.h", name):
            return "unit"
        return "computation"
    if p.startswith("src/angles/wide/") or p == "src/angles/wide/compiler_support.h":
        return "base"
    if p.startswith("src/angles/unit/"):
        return "unit"
    if p.startswith("src/angles/"):
        return "computation"
    if p.startswith("src/main/") or p.startswith("src/batch/"):
        return "programs"
    if p.startswith("src/app/"):
        return "app"
    if p.startswith("src/stream/"):
        return "stream"
    if p.startswith("src/platform/"):
        return "platform"
    if p.startswith("src/bindings/c/"):
        return "c"
    if p.startswith("src/bindings/"):
        return "bindings"
    return None

def folder(path):
    """A program's or a binding's own folder."""
    m = re.match(r"(src/main|src/batch|src/bindings/[^/]+)/", path)
    return m.group(1) if m else None

generated = {"angles/extended_unit_config.h", "angles/angles_version.h"}
include_line = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
for base, dirs, files in os.walk(os.path.join(root, "src")):
    for name in files:
        if not name.endswith((".cpp", ".h", ".c")):
            continue
        full = os.path.join(base, name)
        path = os.path.relpath(full, root)
        mine = room(path)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        for header in include_line.findall(text):
            if header.startswith("src/"):
                target = header
                if not os.path.isfile(os.path.join(root, target)):
                    problems.append(f'{path}: includes "{header}", which does not exist')
                    continue
            elif header.startswith("angles/"):
                target = "include/" + header
                if not os.path.isfile(os.path.join(root, target)) and header not in generated:
                    if os.path.isfile(os.path.join(root, "src", header)):
                        problems.append(f'{path}: includes the private "{header}" by a public '
                                        f'name (write "src/{header}")')
                    else:
                        problems.append(f'{path}: includes "{header}", which is not public')
                    continue
            else:
                beside = os.path.relpath(os.path.join(base, header), root)
                if not os.path.isfile(os.path.join(root, beside)) or beside.startswith(".."):
                    problems.append(f'{path}: includes "{header}", which is not beside it '
                                    '(private headers are named from the top: "src/...")')
                    continue
                target = beside
            theirs = room(target)
            if theirs is None:
                problems.append(f'{path}: includes "{header}", outside every layer')
                continue
            if mine in ("programs", "bindings"):
                own = folder(path)
                if target.startswith("include/") or (own and target.startswith(own + "/")):
                    continue
                if mine == "programs" and (theirs == "platform" or target == "src/app/main_routine.h"):
                    continue
                problems.append(f'{path}: includes "{header}" ({theirs}), neither public '
                                'nor its own' + (" nor the platform" if mine == "programs" else ""))
                continue
            if theirs == "platform" and mine != "platform":
                problems.append(f'{path}: includes "{header}": the platform is the programs\' alone')
            elif rank[theirs] > rank[mine] or {mine, theirs} == {"stream", "platform"}:
                problems.append(f'{path}: includes "{header}": the {mine} layer includes '
                                f'the {theirs} above it')

# src/ on a public path: the items after PUBLIC or INTERFACE in
# target_include_directories(), and INTERFACE_INCLUDE_DIRECTORIES set directly.
src = os.path.join(root, "src")
def items_of(body):
    # Generator expressions are one item each: $<BUILD_INTERFACE:path> counts
    # as the path, $<INSTALL_INTERFACE:...> names no folder of this tree.
    return re.findall(r'"[^"]*"|\$<[^>]*>|[^\s]+', body)

def resolve(item, here):
    item = item.strip('"')
    m = re.fullmatch(r"\$<BUILD_INTERFACE:(.*)>", item)
    if m:
        item = m.group(1)
    elif item.startswith("$<"):
        return None
    for var in ("PROJECT_SOURCE_DIR", "CMAKE_SOURCE_DIR", "angles_SOURCE_DIR"):
        item = item.replace("${%s}" % var, root)
    for var in ("CMAKE_CURRENT_SOURCE_DIR", "CMAKE_CURRENT_LIST_DIR"):
        item = item.replace("${%s}" % var, here)
    if "${" in item:
        return None  # a build-tree or system folder
    return os.path.normpath(os.path.join(here, item))

for base, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if d not in (".git", "build", "node_modules")]
    if "CMakeLists.txt" not in files:
        continue
    list_file = os.path.join(base, "CMakeLists.txt")
    with open(list_file, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    for m in re.finditer(r"\b(target_include_directories|set_target_properties|set_property)\s*\(", text):
        depth, i = 1, m.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        words = items_of(text[m.end():i - 1])
        public = False
        for word in words:
            if word in ("PUBLIC", "INTERFACE", "INTERFACE_INCLUDE_DIRECTORIES"):
                public = True
                continue
            if re.fullmatch(r"[A-Z_]+", word):
                # Another keyword or property: PRIVATE, PROPERTIES, OUTPUT_NAME...
                # (SYSTEM, BEFORE and AFTER come before the scope).
                public = public and word in ("SYSTEM", "BEFORE", "AFTER")
                continue
            if not public:
                continue
            path = resolve(word, base)
            if path and (path == src or path.startswith(src + os.sep) or
                         src.startswith(path + os.sep)):
                problems.append(f"{os.path.relpath(list_file, root)}: puts "
                                f"{os.path.relpath(path, root) or '.'} (which is or holds src/) "
                                "on a public include path")

for problem in problems:
    print(problem, file=sys.stderr)
if problems:
    sys.exit(1)
print("layers: every include runs down the layers, and no src/ folder is on a public path")
EOF
