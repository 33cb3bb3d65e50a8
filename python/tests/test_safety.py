"""Safe with any input and any thread: a file cut short after parsing, a buffer written from
another thread, and close() from another thread while next() waits."""

import os
import subprocess
import sys
import threading
import time

import pytest

import tarn
from conftest import EXAMPLE

BIG = 9 << 20  # past the size from which the host would map a file


def big_map(path):
    """A beatmap of more than 9 MiB whose title is read after the file has been cut short."""
    body = EXAMPLE.read_bytes()
    padding = b"// " + b"x" * 1000 + b"\n"
    path.write_bytes(body + padding * (BIG // len(padding)) + b"[Metadata]\nTags:end of the file\n")
    return path


def test_a_file_truncated_after_parsing_is_harmless(tmp_path):
    path = big_map(tmp_path / "big.osu")
    # In a child process: should this fault, only the child dies and the test says why.
    code = f"""
import os, tarn
b = tarn.parse({str(path)!r})
os.truncate({str(path)!r}, 0)
print(b.tags, len(bytes(b.input)), b.frame("hit_objects").shape[0])
"""
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert run.returncode == 0, f"status {run.returncode}: {run.stderr}"
    assert run.stdout.split()[:3] == ["end", "of", "the"]
    # parse_many reads too.
    path = big_map(tmp_path / "again.osu")
    (b,) = list(tarn.parse_many([path]))
    os.truncate(path, 0)
    assert b.tags == "end of the file"


def test_mapping_is_only_on_request(tmp_path):
    path = big_map(tmp_path / "big.osu")
    assert tarn.parse(path, mmap=True).tags == tarn.parse(path).tags == "end of the file"


def test_a_bytearray_written_meanwhile_never_changes_a_parse_in_progress():
    text = bytearray(EXAMPLE.read_bytes() * 2000)
    expected = tarn.parse(bytes(text)).to_dict()
    stop = threading.Event()

    def scribble():
        while not stop.is_set():
            # Resizing is refused while a parse holds an export; writing in place is not.
            text[-1:] = text[-1:]
            time.sleep(0)

    writer = threading.Thread(target=scribble)
    writer.start()
    try:
        for _ in range(5):
            assert tarn.parse(text).to_dict() == expected
    finally:
        stop.set()
        writer.join()


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="needs named pipes")
def test_close_from_another_thread_wakes_a_waiting_next(tmp_path):
    fifo = tmp_path / "never-written"
    os.mkfifo(fifo)
    batch = tarn.parse_many([fifo], threads=1)
    outcome = []

    def consume():
        try:
            next(batch)
            outcome.append("result")
        except StopIteration:
            outcome.append("stopped")

    consumer = threading.Thread(target=consume)
    consumer.start()
    time.sleep(0.2)  # next() now waits for a worker stuck opening the pipe
    closer = threading.Thread(target=batch.close)
    closer.start()
    consumer.join(timeout=10)
    woke = not consumer.is_alive()
    # Let the worker's open() finish so that close() can join it.
    with open(fifo, "wb"):
        pass
    closer.join(timeout=10)
    consumer.join(timeout=10)
    assert woke and outcome == ["stopped"]
    assert not closer.is_alive()
