"""The type stubs agree with the extension module: a field added to the record reaches the
module from the record's one table, and this test fails until the stub names it too."""

import ast
import pathlib

import tarn
from conftest import EXAMPLE

STUB = pathlib.Path(tarn.__file__).resolve().parent / "_tarn.pyi"


def stub_module():
    return ast.parse(STUB.read_text(encoding="utf-8"))


def stub_class(name):
    for node in stub_module().body:
        if isinstance(node, ast.ClassDef) and node.name == name:
            return node
    raise AssertionError(f"{STUB} has no class {name}")


def stub_properties(cls):
    """Every @property of a stub class: name -> the annotation's source text."""
    properties = {}
    for node in cls.body:
        if isinstance(node, ast.FunctionDef) and any(
            isinstance(d, ast.Name) and d.id == "property" for d in node.decorator_list
        ):
            properties[node.name] = ast.unparse(node.returns)
    return properties


def stub_literal(alias):
    for node in stub_module().body:
        if isinstance(node, ast.Assign) and any(
            isinstance(t, ast.Name) and t.id == alias for t in node.targets
        ):
            return [e.value for e in node.value.slice.elts]
    raise AssertionError(f"{STUB} has no alias {alias}")


def test_every_record_field_is_in_the_stub_with_its_type():
    properties = stub_properties(stub_class("Beatmap"))
    beatmap = tarn.parse(EXAMPLE)
    for python_name, record_name in tarn.RECORD_FIELDS:
        assert python_name in properties, f"{record_name} ({python_name}) missing from {STUB.name}"
        value = getattr(beatmap, python_name)
        assert properties[python_name] == type(value).__name__, python_name


def test_every_array_is_in_the_stub():
    properties = stub_properties(stub_class("Beatmap"))
    names = stub_literal("ArrayName")
    assert [n for n in names if n != "derived"] == list(tarn.ARRAY_NAMES)
    for name in tarn.ARRAY_NAMES:
        assert name in properties, f"array {name} missing from {STUB.name}"


def test_every_stub_property_exists():
    for name in stub_properties(stub_class("Beatmap")):
        assert hasattr(tarn.Beatmap, name), f"{STUB.name} names Beatmap.{name}, the module has none"
