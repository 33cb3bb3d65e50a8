#!/usr/bin/python3
"""Fails when an #include points up or sideways between the project's folders.

The engine's folders are floors, from the top down:

  engine/                         export, driver and end step, section dispatch
  keyvalue/ timing/ hitobjects/   the section readers; they never include each other
  text/                           line rules and scanning, the perfect-hash template, section words
  values/                         white space, integer and real-number readers
  simd/                           the block operations, the one layer with vector registers

A file includes from its own folder and from floors below it. Every engine folder may also
include the C ABI header tarn/engine.h, and nothing else of the public headers.

Outside the engine: the public headers (include/tarn/) include only each other and never an
internal header; the host library (src/host/) and the WebAssembly export layer (src/wasm/) use the
public headers and the one internal header of shared line rules (text/lines.h), which itself
includes no project header but tarn/engine.h, so that it compiles in the host as it does in the
engine; the tool (tools/) uses the public headers alone.

Usage: check-layers.py [ROOT]     (ROOT defaults to the directory above this script)
"""

import pathlib
import re
import sys

FLOORS = {
    "engine": 0,
    "keyvalue": 1,
    "timing": 1,
    "hitobjects": 1,
    "text": 2,
    "values": 3,
    "simd": 4,
}
# Hosts of the engine under src/: the host library, and the WebAssembly module's export layer.
HOSTS = ("host", "wasm")
SHARED_RULES = "text/lines.h"
ABI_HEADER = "tarn/engine.h"
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def includes(path):
    """(line number, target) for every include of a project header in path."""
    text = path.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        target = match.group(2)
        head = target.split("/", 1)[0]
        if match.group(1) == '"' or head in FLOORS or head in ("tarn", "host"):
            yield text.count("\n", 0, match.start()) + 1, target


def engine_verdict(folder, target):
    """Why an include from engine folder `folder` is not allowed, or None."""
    if target == ABI_HEADER:
        return None
    if "/" not in target:
        return "names no folder (write folder/file.h)"
    head = target.split("/", 1)[0]
    if head not in FLOORS:
        return "reaches outside the engine's floors"
    if head == folder or FLOORS[head] > FLOORS[folder]:
        return None
    if FLOORS[head] == FLOORS[folder]:
        return "points sideways, from one section folder into another"
    return "points up, from a lower floor into a higher one"


def check(root):
    problems = []

    def report(path, line, target, why):
        problems.append(f"{path.relative_to(root)}:{line}: #include \"{target}\" {why}")

    src = root / "src"
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name in HOSTS:
            continue
        if folder.name not in FLOORS:
            problems.append(f"src/{folder.name}/: a folder with no floor; add it to {__file__}")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            shared = path.relative_to(src).as_posix() == SHARED_RULES
            for line, target in includes(path):
                if shared and target != ABI_HEADER:
                    report(path, line, target, "in the shared line rules, which stand alone")
                elif shared:
                    continue
                elif (why := engine_verdict(folder.name, target)) is not None:
                    report(path, line, target, why)

    def public_or_shared(path, local_ok, shared_ok=True):
        for line, target in includes(path):
            if target.startswith("tarn/") or (shared_ok and target == SHARED_RULES):
                continue
            if local_ok and "/" not in target:
                continue
            report(path, line, target, "is not a public header nor the shared line rules")

    for path in sorted((root / "include").rglob("*")):
        if path.suffix in SOURCE_SUFFIXES:
            for line, target in includes(path):
                if not target.startswith("tarn/"):
                    report(path, line, target, "is internal: public headers include only tarn/")
    for host in HOSTS:
        for path in sorted((src / host).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES:
                public_or_shared(path, local_ok=True)
    for path in sorted((root / "tools").rglob("*")):
        if path.suffix in SOURCE_SUFFIXES:
            public_or_shared(path, local_ok=True, shared_ok=False)
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layering")
        return 1
    print("includes point down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
