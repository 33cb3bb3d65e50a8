"""parse_many: input order on any number of threads, unreadable files in their place, and
arguments checked; the GIL is released while files are parsed."""

import sys
import threading
import time

import pytest

import tarn
from conftest import EXAMPLE


def test_results_in_input_order_on_every_thread_count(corpus, backend):
    files = tarn.find_beatmaps(corpus)
    paths = files * 3  # more files than the window, repeats included
    expected = [tarn.parse(p, backend=backend).summary() for p in files] * 3
    for threads in (1, 2, 5):
        results = tarn.parse_many(paths, threads=threads, backend=backend)
        assert len(results) == len(paths)
        assert [r.summary() for r in results] == expected


def test_unreadable_files_come_back_in_their_place(corpus, tmp_path):
    good = tarn.find_beatmaps(corpus)[:2]
    missing = str(tmp_path / "missing.osu")
    paths = [good[0], missing, str(tmp_path), good[1]]
    results = list(tarn.parse_many(paths, threads=2))
    assert isinstance(results[0], tarn.Beatmap) and isinstance(results[3], tarn.Beatmap)
    assert isinstance(results[1], FileNotFoundError) and results[1].filename == missing
    assert isinstance(results[2], IsADirectoryError)

    batch = tarn.parse_many(paths, threads=2, errors="raise")
    assert isinstance(next(batch), tarn.Beatmap)
    with pytest.raises(FileNotFoundError):
        next(batch)
    assert list(batch) == []  # the batch ended there


def test_closing_a_batch_early_stops_it(corpus):
    with tarn.parse_many(tarn.find_beatmaps(corpus) * 20, threads=2) as batch:
        next(batch)
    assert list(batch) == []


@pytest.fixture
def ticking_thread():
    """A thread that counts while it can get the GIL. With a long switch interval it only gets
    it when the main thread gives the GIL up by itself, as the parse entry points do."""
    ticks = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            time.sleep(0.0002)  # gives the GIL up, then needs it back to count
            ticks[0] += 1

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100.0)
    thread = threading.Thread(target=count)
    thread.start()
    yield ticks
    stop.set()
    sys.setswitchinterval(interval)
    thread.join()


def test_the_gil_is_released_while_files_are_read_and_parsed(ticking_thread, tmp_path):
    big = EXAMPLE.read_bytes() + b"\n" + b"100,100,833,1,2,0:0:0:0:\n" * 100_000
    path = tmp_path / "big.osu"
    path.write_bytes(big)
    for call in (lambda: tarn.parse(big), lambda: tarn.parse(path),
                 lambda: list(tarn.parse_many([path] * 3, threads=1))):
        before = ticking_thread[0]
        # On a busy machine the counter may need a few calls to be scheduled at all; while the
        # GIL is held it never counts, however many calls.
        for _ in range(20):
            assert call() is not None
            if ticking_thread[0] > before:
                break
        assert ticking_thread[0] > before


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        ({"threads": 0}, ValueError, "threads must be between 1 and 1024, got 0"),
        ({"threads": 2.0}, TypeError, "threads must be None or an int, got 2.0"),
        ({"threads": True}, TypeError, "threads must be None or an int"),
        ({"errors": "ignore"}, ValueError, "errors must be \"return\" or \"raise\", got 'ignore'"),
        ({"sections": ["hitobjects", "sliders"]}, ValueError, "unknown section 'sliders'"),
        ({"backend": "gpu"}, ValueError, "unknown backend 'gpu'"),
    ],
)
def test_bad_arguments_raise_naming_the_value(corpus, kwargs, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)")):
        tarn.parse_many(tarn.find_beatmaps(corpus)[:1], **kwargs)


@pytest.mark.parametrize(
    "paths, message",
    [
        ("maps/", "paths must be an iterable of paths"),
        ([1.5], "takes paths .* got float at position 0"),
        (["a.osu", 3], "got int at position 1"),
        (7, "paths must be an iterable of paths"),
    ],
)
def test_paths_must_be_paths(paths, message):
    with pytest.raises(TypeError, match=message):
        tarn.parse_many(paths)
