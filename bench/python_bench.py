#!/usr/bin/env python3
"""Throughput of the Python package on the benchmark corpus, in one run:

  1. tarn.parse from Python against the C++ host API (tarn_bench_host) on the same files, both
     parsing bytes already in memory, one thread;
  2. tarn.parse_many on 2 threads against 1 thread (file reads included), with the CPU time
     of each batch, and against what 2 threads that share nothing reach on the same files at the
     same time (tarn_bench_handoff's "apart" figure: each thread parses every other file and
     drops its own results), the scaling the machine allows at that moment;
  3. tarn.parse against a plain pure-Python line-by-line parser written here (split on commas,
     float() per field, one object per hit object);
  4. tables: Beatmap.frame(name) for every array against the parse of the same maps, and
     tarn.read_hit_objects / read_timing_points / read_summaries against tarn.parse_many of the
     same files (--tables-only runs just these, with any build tree: --build build).

    ./scripts/bench.sh --prepare-only        # builds build-bench/ and writes the corpus
    /usr/bin/python3 bench/python_bench.py   # [--build DIR] [--corpus DIR] [--passes N]

Timings on a shared machine move from run to run: the best of several passes is reported, and
the two sides of each comparison are measured in alternating passes.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


class HitObject:
    __slots__ = ("x", "y", "time", "type", "hit_sound", "curve", "points", "slides", "length",
                 "end_time", "sample")

    def __init__(self):
        self.curve = None
        self.points = None
        self.slides = 0
        self.length = 0.0
        self.end_time = 0.0
        self.sample = ""


class TimingPoint:
    __slots__ = ("time", "beat_length", "meter", "sample_set", "sample_index", "volume",
                 "uninherited", "effects")


def plain_python_parse(text):
    """The pure-Python baseline: what a Python user writes without Tarn."""
    values, timing_points, hit_objects, colours, breaks = {}, [], [], [], []
    section = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            continue
        try:
            if section in ("General", "Editor", "Metadata", "Difficulty"):
                key, _, value = line.partition(":")
                values[key.strip()] = value.strip()
            elif section == "Colours":
                key, _, value = line.partition(":")
                colours.append([int(float(c)) for c in value.split(",")])
            elif section == "Events":
                fields = line.split(",")
                if fields[0] in ("2", "Break"):
                    breaks.append((float(fields[1]), float(fields[2])))
            elif section == "TimingPoints":
                f = line.split(",")
                p = TimingPoint()
                p.time, p.beat_length = float(f[0]), float(f[1])
                p.meter = int(float(f[2])) if len(f) > 2 else 4
                p.sample_set = int(float(f[3])) if len(f) > 3 else 0
                p.sample_index = int(float(f[4])) if len(f) > 4 else 0
                p.volume = int(float(f[5])) if len(f) > 5 else 100
                p.uninherited = f[6] == "1" if len(f) > 6 else True
                p.effects = int(float(f[7])) if len(f) > 7 else 0
                timing_points.append(p)
            elif section == "HitObjects":
                f = line.split(",")
                o = HitObject()
                o.x, o.y, o.time = float(f[0]), float(f[1]), float(f[2])
                o.type, o.hit_sound = int(float(f[3])), int(float(f[4]))
                if o.type & 2:
                    path = f[5].split("|")
                    o.curve = path[0]
                    o.points = [tuple(float(c) for c in p.split(":")) for p in path[1:]]
                    o.slides, o.length = int(float(f[6])), float(f[7])
                    o.sample = f[10] if len(f) > 10 else ""
                elif o.type & (8 | 128):
                    end = f[5].split(":")[0]
                    o.end_time = float(end)
                    o.sample = f[5] if o.type & 128 else (f[6] if len(f) > 6 else "")
                else:
                    o.sample = f[5] if len(f) > 5 else ""
                hit_objects.append(o)
        except (ValueError, IndexError):
            continue
    return values, timing_points, hit_objects, colours, breaks


def best_of(passes, work):
    best = float("inf")
    for _ in range(passes):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build-bench"), help="CMake build tree")
    parser.add_argument("--corpus", help="folder of .osu files (default: <build>/corpus/realistic)")
    parser.add_argument("--passes", type=int, default=5)
    parser.add_argument("--tables-only", action="store_true", help="only the table timings")
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    sys.path.insert(0, str(build / "python"))
    import tarn

    corpus = pathlib.Path(args.corpus) if args.corpus else build / "corpus" / "realistic"
    files = tarn.find_beatmaps(corpus)
    if not files:
        sys.exit(f"no .osu files under {corpus}; run ./scripts/bench.sh --prepare-only first")
    data = [pathlib.Path(f).read_bytes() for f in files]
    total = sum(len(d) for d in data)
    mb = total / 1e6
    print(f"corpus: {corpus} ({len(files)} files, {mb:.1f} MB); engine: "
          f"{tarn.engine_info()['backend']}; {os.cpu_count()} cores; best of {args.passes} passes")

    if args.tables_only:
        tables(tarn, files, data, args.passes)
        return

    def host_seconds():
        out = subprocess.run([str(build / "bench" / "tarn_bench_host"), "3", *files],
                             check=True, capture_output=True, text=True).stdout
        return float(dict(item.split("=") for item in out.split())["best_seconds"])

    def parse_each():
        for d in data:  # each result dropped before the next, as the C++ loop does
            tarn.parse(d)

    # Host and Python passes alternate, so that a change in the machine's load hits both.
    host_best = python_best = float("inf")
    for _ in range(args.passes):
        host_best = min(host_best, host_seconds())
        python_best = min(python_best, best_of(3, parse_each))
    host_rate, python_rate = mb / host_best, mb / python_best

    # CPU time of the process (every thread) per batch, averaged: on a machine shared with other
    # work, elapsed times say little about scaling, but a thread count that costs no more CPU per
    # batch scales with the cores it gets.
    cpu_seconds = {1: 0.0, 2: 0.0}

    def many(threads):
        def batch():
            start = time.process_time()
            sum(1 for _ in tarn.parse_many(files, threads=threads))
            cpu_seconds[threads] += (time.process_time() - start) / args.passes
        return batch

    def apart_rate():
        """MB/s of 2 threads apart, one batch (tarn_bench_handoff warms the page cache first)."""
        out = subprocess.run([str(build / "bench" / "tarn_bench_handoff"), "1", "2", "--",
                              str(corpus)], check=True, capture_output=True, text=True).stdout
        line = next(l for l in out.splitlines() if l.strip().startswith("threads=2"))
        return float(line.split("apart")[1].split()[0])

    one_best = two_best = float("inf")
    apart_best = 0.0
    for _ in range(args.passes):
        one_best = min(one_best, best_of(1, many(1)))
        two_best = min(two_best, best_of(1, many(2)))
        apart_best = max(apart_best, apart_rate())
    one_thread, two_threads = mb / one_best, mb / two_best

    texts = [d.decode("utf-8", "replace") for d in data]
    baseline_best = tarn_best = float("inf")
    for _ in range(2):  # a pure-Python pass takes seconds; two rounds, alternating with tarn
        baseline_best = min(baseline_best, best_of(1, lambda: [plain_python_parse(t) for t in texts]))
        tarn_best = min(tarn_best, best_of(3, parse_each))
    baseline_rate, tarn_rate = mb / baseline_best, mb / tarn_best

    rows = [
        ("C++ host API, Engine::parse on bytes in memory", host_rate),
        ("tarn.parse(bytes) from Python", python_rate),
        ("tarn.parse_many(paths, threads=1)", one_thread),
        ("tarn.parse_many(paths, threads=2)", two_threads),
        ("2 threads apart, nothing shared (C++, same passes)", apart_best),
        ("pure-Python line parser", baseline_rate),
        ("tarn.parse(bytes), in the pure-Python rounds", tarn_rate),
    ]
    for name, rate in rows:
        print(f"  {name:<50} {rate:10.1f} MB/s")
    for threads, seconds in cpu_seconds.items():
        print(f"  {f'tarn.parse_many, threads={threads}: CPU per batch':<50} {seconds * 1e3:10.1f} ms")
    checks = [
        ("tarn.parse / C++ host", python_rate / host_rate, 0.8),
        ("parse_many 2 threads / 1 thread", two_threads / one_thread, 1.7),
        ("parse_many 2 threads / 2 threads apart", two_threads / apart_best, 0.95),
        ("tarn.parse / pure Python", tarn_rate / baseline_rate, 100.0),
    ]
    for name, ratio, target in checks:
        verdict = "met" if ratio >= target else "NOT met"
        print(f"  {name:<50} {ratio:10.2f}x  (target >= {target:g}x: {verdict})")
    tables(tarn, files, data, args.passes)


def cpu_best_of(passes, work):
    """The least CPU time (every thread of the process) of `passes` runs: on a shared machine it
    moves far less than elapsed time."""
    best = float("inf")
    for _ in range(passes):
        start = time.process_time()
        work()
        best = min(best, time.process_time() - start)
    return best


def tables(tarn, files, data, passes):
    """Frames against the parse they come from; many-file tables against parse_many, in CPU
    time. Each pair is measured in alternating passes; ratios are what to compare across runs."""
    import pandas  # noqa: F401  (imported once, outside the timings)

    beatmaps = [tarn.parse(d) for d in data]
    for b in beatmaps:
        b.derived  # computed once per map, like the arrays the parse gives
    parse_best = {}
    print("  tables, CPU time (ratio = table time / parse time of the same input; target <= 1.5x")
    print("  per map, <= 2x for many files):")
    for name in (*tarn.ARRAY_NAMES, "derived"):
        parse_time = frame_time = float("inf")
        for _ in range(passes):
            parse_time = min(parse_time, cpu_best_of(1, lambda: [tarn.parse(d) for d in data]))
            frame_time = min(frame_time, cpu_best_of(1, lambda: [b.frame(name) for b in beatmaps]))
        parse_best[name] = parse_time
        print(f"  {f'frame({name!r}), all maps':<50} {frame_time * 1e3:8.1f} ms"
              f"  {frame_time / parse_time:6.2f}x parse ({parse_time * 1e3:.1f} ms)")
    joined = float("inf")
    for _ in range(passes):
        joined = min(joined, cpu_best_of(1, lambda: [b.frame("hit_objects", derived=True)
                                                 for b in beatmaps]))
    print(f"  {'frame(hit_objects, derived=True), all maps':<50} {joined * 1e3:8.1f} ms"
          f"  {joined / parse_best['hit_objects']:6.2f}x parse")
    for name, reader in [("read_hit_objects", tarn.read_hit_objects),
                         ("read_timing_points", tarn.read_timing_points),
                         ("read_summaries", tarn.read_summaries)]:
        many_time = table_time = float("inf")
        for _ in range(passes):
            many_time = min(many_time, cpu_best_of(1, lambda: sum(1 for _ in tarn.parse_many(files))))
            table_time = min(table_time, cpu_best_of(1, lambda: reader(files)))
        print(f"  {f'tarn.{name}(files)':<50} {table_time * 1e3:8.1f} ms"
              f"  {table_time / many_time:6.2f}x parse_many ({many_time * 1e3:.1f} ms)")


if __name__ == "__main__":
    main()
