#!/usr/bin/env python3
"""Checks that the record's field tables in docs/c-abi.md say what include/tarn/record_table.h
lists: every field of Beatmap and of each element record, in order, with its kind.

Usage: check-record-docs.py [REPOSITORY]   (exit status 1 on any difference, with each one named)
"""

import pathlib
import re
import sys

ENTRY = re.compile(r"\b(FIELD|ARRAY)\(([^()]*)\)")


def macro_bodies(header):
    """Each `#define NAME(PARAM) ...` of the header, continuation lines joined: NAME -> body."""
    text = re.sub(r"\\\n", " ", header)
    bodies = {}
    for m in re.finditer(r"^#define (TARN_\w+)\((\w+)\)(.*)$", text, re.M):
        bodies[m.group(1)] = re.sub(r"/\*.*?\*/", "", m.group(3))
    return bodies


def table_lists(header):
    """What the table lists: ("Beatmap", [(field, kind)...]) and one list per element record."""
    bodies = macro_bodies(header)

    def entries(name):
        return [[p.strip() for p in m.group(2).split(",")] for m in ENTRY.finditer(bodies[name])]

    record = [(e[0], e[2]) for e in entries("TARN_RECORD_SETTINGS")]
    elements = {}
    for name, _snake, element, _kind, fields in entries("TARN_RECORD_ARRAYS"):
        record.append((name, "Array"))
        if fields != "TARN_NO_FIELDS":
            elements[element] = [(e[1], e[2]) for e in entries(fields)]
    record += [(e[0], e[2]) for e in entries("TARN_RECORD_COUNTERS")]
    return {"Beatmap": record, **elements}


def documented_lists(page):
    """The field tables of the page: the first under "## The record" is Beatmap's, each under a
    "### Element" heading that element's. Rows are (field, kind) from the Field and Kind columns."""
    lists = {}
    current = None
    header = None
    for line in page.splitlines():
        heading = re.match(r"^(##+) (.*)$", line)
        if heading:
            title = heading.group(2).strip()
            current = "Beatmap" if title == "The record" else title if heading.group(1) == "###" else None
            header = None
            continue
        if current is None or not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if header is None:
            header = cells
            continue
        if set("".join(cells)) <= set("-: "):
            continue
        row = dict(zip(header, cells))
        if "Field" in row and "Kind" in row:
            lists.setdefault(current, []).append((row["Field"].strip("`"), row["Kind"]))
    return lists


def check(root):
    table = table_lists((root / "include/tarn/record_table.h").read_text(encoding="utf-8"))
    docs = documented_lists((root / "docs/c-abi.md").read_text(encoding="utf-8"))
    problems = []
    for record, fields in table.items():
        shown = docs.get(record)
        if shown is None:
            problems.append(f"docs/c-abi.md has no field table for {record}")
        elif shown != fields:
            for i in range(max(len(shown), len(fields))):
                want = fields[i] if i < len(fields) else None
                got = shown[i] if i < len(shown) else None
                if want != got:
                    problems.append(f"{record} row {i + 1}: the table lists {want}, the page {got}")
                    break
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(root.resolve())
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("docs/c-abi.md lists the record as record_table.h does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
