"""The arrays are views of the result's memory and the result borrows the caller's bytes; the
owners stay alive through `base` for as long as any view does."""

import gc
import mmap
import weakref

import numpy as np
import pytest

import tarn
from conftest import EXAMPLE


def address(array):
    return array.__array_interface__["data"][0]


def test_arrays_are_read_only_views_kept_alive_by_their_base():
    b = tarn.parse(EXAMPLE.read_bytes())
    arrays = {name: b.array(name) for name in tarn.ARRAY_NAMES}
    expected = {name: arrays[name].copy() for name in arrays}
    for name, array in arrays.items():
        assert array.base is b and not array.flags.owndata and not array.flags.writeable, name
        assert address(getattr(b, name)) == address(array), name  # the same memory each time
        with pytest.raises(ValueError):
            array[...] = array
    # The arrays are carved from one allocation of the result, in record order.
    starts = [address(arrays[n]) for n in tarn.ARRAY_NAMES]
    assert starts == sorted(starts) and starts[-1] - starts[0] < 1 << 20
    points = b.slider_points(0)
    assert points.base is b and points.shape == (2, 2) and points.dtype == np.float32
    assert address(points) == address(arrays["control_points"])
    ref = weakref.ref(b)
    del b
    gc.collect()
    assert ref() is not None  # held by the arrays
    for name, array in arrays.items():
        np.testing.assert_array_equal(array, expected[name])
    del arrays, array, points
    gc.collect()
    assert ref() is None


@pytest.mark.parametrize("make", [bytes, bytearray, lambda d: memoryview(bytearray(d))])
def test_caller_bytes_are_parsed_in_place(make):
    source = make(EXAMPLE.read_bytes())
    b = tarn.parse(source)
    view = np.frombuffer(b.input, dtype=np.uint8)
    assert address(view) == address(np.frombuffer(source, dtype=np.uint8))
    offsets, lengths = b.text_spans("hit_sample")
    assert bytes(b.input[offsets[0] : offsets[0] + lengths[0]]) == b.hit_sample(0, raw=True)
    hit_objects = b.hit_objects
    del b, view
    gc.collect()
    assert hit_objects[2]["SliderIndex"] == 0  # still valid through base


def test_borrowed_buffers_are_locked_while_the_result_lives(tmp_path):
    data = bytearray(EXAMPLE.read_bytes())
    b = tarn.parse(data)
    with pytest.raises(BufferError):
        data.extend(b"more")
    del b
    data.extend(b"more")  # released with the result

    path = tmp_path / "map.osu"
    path.write_bytes(EXAMPLE.read_bytes())
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
        b = tarn.parse(mapped)
        assert b.title == "Tarn Test Track"
        with pytest.raises(BufferError):
            mapped.close()
        del b


def test_view_fields_and_slider_helpers():
    b = tarn.parse(EXAMPLE)
    assert b.hit_sample(0) == "0:0:0:0:" and b.hit_sample(-1, raw=True) == b"0:0:0:0:"
    assert (b.edge_sounds(0), b.edge_sets(0)) == ("2|0", "0:0|0:0")
    offsets, lengths = b.text_spans("edge_sounds")
    assert offsets[1] == -1 and lengths[1] == 0  # the second slider has no edge sounds
    points, starts = b.all_slider_points()
    parts = np.split(points, starts[1:-1])
    assert len(parts) == len(b.sliders)
    for i, part in enumerate(parts):
        np.testing.assert_array_equal(part, b.slider_points(i))
    for bad, error in [(6, IndexError), (-7, IndexError)]:
        with pytest.raises(error, match="out of range"):
            b.hit_sample(bad)
    with pytest.raises(ValueError, match="hit_sample, edge_sounds, edge_sets"):
        b.text_spans("tags")
    with pytest.raises(ValueError, match="unknown array 'objects'"):
        b.array("objects")
