"""Worker processes started with fork while parse_many runs in the parent (multiprocessing,
process pools, pytest-xdist): the child has only the thread that forked, and must still parse at
once and to the end. A child that hangs is killed at a deadline and fails the test."""

import ctypes
import multiprocessing
import threading

import tarn


def _child_parses(path, expected, results):
    """In the forked child: parse on this thread and through parse_many's own threads."""
    try:
        one = tarn.parse(path)
        many = list(tarn.parse_many([path] * 4, threads=2))
        got = [len(one.hit_objects)] + [len(m.hit_objects) for m in many]
        results.put(got == [expected] * 5)
    except BaseException as error:  # reported to the parent, which fails the test
        results.put(repr(error))


def test_forked_children_parse_while_parse_many_runs(corpus):
    paths = tarn.scan(corpus)
    expected = len(tarn.parse(paths[0]).hit_objects)
    stop = threading.Event()

    def keep_parsing():
        # Short batches: their threads start and end all the time, taking and filling the
        # reserves that threads leave their memory in, whose locks a fork may find held.
        while not stop.is_set():
            for _ in tarn.parse_many(paths[:3], threads=2):
                pass

    # The host library's own entry that empties the reserves (tarn::release_cached_memory, no
    # Python binding), called in a loop without the GIL: it takes their locks all the time, so
    # that a fork often finds one held.
    host = ctypes.CDLL("libtarn_host.so.0")
    release = host._ZN4tarn21release_cached_memoryEv
    release.restype = None

    def keep_locking():
        while not stop.is_set():
            for _ in range(100):
                release()

    busy = [threading.Thread(target=keep_parsing) for _ in range(2)]
    busy.append(threading.Thread(target=keep_locking))
    for thread in busy:
        thread.start()
    context = multiprocessing.get_context("fork")
    try:
        for attempt in range(100):
            results = context.Queue()
            child = context.Process(target=_child_parses, args=(paths[0], expected, results))
            child.start()
            child.join(timeout=10)
            if child.is_alive():
                child.kill()
                child.join()
                raise AssertionError(f"fork {attempt}: the child hung and was killed")
            assert child.exitcode == 0, f"fork {attempt}: exit code {child.exitcode}"
            assert results.get(timeout=5) is True, f"fork {attempt}"
    finally:
        stop.set()
        for thread in busy:
            thread.join()
