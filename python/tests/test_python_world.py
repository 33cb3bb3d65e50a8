"""The package in the Python world: pickling, process pools, signatures, module names and a
light import."""

import inspect
import multiprocessing
import pickle
import subprocess
import sys

import numpy as np

import tarn
from conftest import EXAMPLE


def test_a_beatmap_pickles_as_its_input_and_sections():
    for b in [tarn.parse(EXAMPLE), tarn.parse(EXAMPLE.read_bytes(), sections="metadata")]:
        copy = pickle.loads(pickle.dumps(b))
        assert copy.to_dict() == b.to_dict()
        assert bytes(copy.input) == bytes(b.input)
        for name in tarn.ARRAY_NAMES:
            np.testing.assert_array_equal(copy.array(name), b.array(name))
    assert len(pickle.loads(pickle.dumps(tarn.parse(EXAMPLE.read_bytes(), sections="metadata"))).hit_objects) == 0


def test_pool_map_parses_in_worker_processes(corpus):
    files = tarn.find_beatmaps(corpus)[:6]
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        results = pool.map(tarn.parse, files)
    assert [r.title for r in results] == [tarn.parse(f).title for f in files]


def test_signatures_and_module_names():
    assert str(inspect.signature(tarn.parse)) == "(source, *, sections=None, backend=None, mmap=False)"
    assert str(inspect.signature(tarn.parse_many)) == (
        "(paths, *, threads=None, sections=None, backend=None, errors='return')")
    assert "(text, *" in str(inspect.signature(tarn.parse_text))
    for f in [tarn.read_hit_objects, tarn.summary_frame, tarn.find_beatmaps, tarn.engine_info,
              tarn.array_dtype, tarn.cpu_supports_avx2]:
        inspect.signature(f)
    b = tarn.parse(EXAMPLE)
    assert str(inspect.signature(b.frame)) == "(name, *, derived=False)"
    assert str(inspect.signature(tarn.Beatmap.hit_sample)) == "(self, index, *, raw=False)"
    assert str(inspect.signature(b.rejected_lines)) == "(*, unhandled=False)"
    for obj in [tarn.parse, tarn.parse_many, tarn.parse_text, tarn.Beatmap, tarn.EngineError,
                tarn.ReportedLine, tarn.find_beatmaps, tarn.ObjectType]:
        assert obj.__module__ == "tarn", obj


def test_reported_lines_is_the_cpp_name_of_rejected_lines():
    b = tarn.parse(b"osu file format v14\n[TimingPoints]\noops\n[Events]\nSprite,x\n")
    assert b.reported_lines(unhandled=True) == b.rejected_lines(unhandled=True)
    assert [line.verdict for line in b.reported_lines(unhandled=True)] == ["rejected", "unhandled"]


def test_import_loads_neither_pandas_nor_plotting():
    code = ("import sys, tarn; b = tarn.parse(b'osu file format v14\\n'); "
            "print(sorted(m for m in ('pandas', 'matplotlib', 'dask') if m in sys.modules))")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert run.stdout.strip() == "[]"


def test_the_tarn_command_draws_and_hands_the_rest_to_the_tool(tmp_path, capsys):
    from tarn import __main__ as command_line

    out = tmp_path / "map.png"
    assert command_line.command(["plot", str(EXAMPLE), str(out)]) == 0
    assert out.read_bytes()[:4] == b"\x89PNG"
    if not command_line.BUNDLED_TOOL.exists():  # the build tree has no bundled tool
        assert command_line.command(["dump", str(EXAMPLE)]) == 2
        assert "not bundled" in capsys.readouterr().err
