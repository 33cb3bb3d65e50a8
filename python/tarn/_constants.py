"""Named values of the format's numeric fields, as IntEnum and IntFlag: they compare equal to the
integers the record holds (`b.mode == tarn.Mode.MANIA`, `frame.Type & tarn.ObjectType.SLIDER`)
and print by name (`tarn.ObjectType(b.hit_objects["Type"][0])`)."""

import enum

from . import _tarn

__all__ = ["Countdown", "DerivedFlag", "HitSound", "Mode", "ObjectKind", "ObjectType", "SampleSet"]


class ObjectType(enum.IntFlag):
    """The bits of a hit object's Type. The kind is the first of CIRCLE, SLIDER, SPINNER, HOLD
    that is set; COMBO_OFFSET holds a number 0-7 (ComboOffset in the record)."""

    CIRCLE = 1
    SLIDER = 2
    NEW_COMBO = 4
    SPINNER = 8
    COMBO_OFFSET = 0x70
    HOLD = 128


class ObjectKind(enum.IntEnum):
    """A hit object's kind, in the order the Type bits decide it (the codes of the Kind column)."""

    CIRCLE = 0
    SLIDER = 1
    SPINNER = 2
    HOLD = 3


class HitSound(enum.IntFlag):
    """The bits of a hit object's HitSound."""

    NORMAL = 1
    WHISTLE = 2
    FINISH = 4
    CLAP = 8


class Mode(enum.IntEnum):
    """The play mode of [General] Mode."""

    STANDARD = 0
    TAIKO = 1
    CATCH = 2
    MANIA = 3


class SampleSet(enum.IntEnum):
    """[General] SampleSet and a timing point's SampleSet (NONE: the map's default)."""

    NONE = 0
    NORMAL = 1
    SOFT = 2
    DRUM = 3


class Countdown(enum.IntEnum):
    """[General] Countdown (a list of names stores their OR, so other values occur)."""

    NONE = 0
    NORMAL = 1
    HALF_SPEED = 2
    DOUBLE_SPEED = 3


def _upper_snake(name):
    return "".join("_" + c if c.isupper() and i else c for i, c in enumerate(name)).upper()


# The derived values' flags, named from the module's own table (tarn.DERIVED_FLAGS).
DerivedFlag = enum.IntFlag(
    "DerivedFlag",
    {_upper_snake(name): bit for name, bit in _tarn.DERIVED_FLAGS.items()},
    module=__name__,
)
DerivedFlag.__doc__ = "The bits of derived['Flags']: why a derived value is NaN."
for _enum in (ObjectType, ObjectKind, HitSound, Mode, SampleSet, Countdown, DerivedFlag):
    _enum.__module__ = "tarn"
