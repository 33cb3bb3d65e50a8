from typing import Dict, Iterable, List, Optional, Union
import os

import pandas as pd

from ._tarn import (
    ARRAY_NAMES as ARRAY_NAMES,
    DERIVED_FLAGS as DERIVED_FLAGS,
    EVENT_KINDS as EVENT_KINDS,
    GEOMETRY_FLAGS as GEOMETRY_FLAGS,
    RECORD_FIELDS as RECORD_FIELDS,
    Beatmap as Beatmap,
    EditableMap as EditableMap,
    EngineError as EngineError,
    ParseManyIterator as ParseManyIterator,
    ReportedLine as ReportedLine,
    array_dtype as array_dtype,
    cpu_supports_avx2 as cpu_supports_avx2,
    engine_info as engine_info,
    parse as parse,
    parse_many as parse_many,
    parse_text as parse_text,
    write as write,
)
from ._constants import (
    Countdown as Countdown,
    DerivedFlag as DerivedFlag,
    HitSound as HitSound,
    Mode as Mode,
    ObjectKind as ObjectKind,
    ObjectType as ObjectType,
    SampleSet as SampleSet,
)

PathLike = Union[str, "os.PathLike[str]"]
SUMMARY_COLUMNS: Dict[str, str]

Paths = Union[PathLike, Iterable[PathLike]]

def find_beatmaps(directory: PathLike) -> List[str]: ...
def scan(directory: PathLike) -> List[str]: ...  # deprecated: find_beatmaps
def read_hit_objects(
    paths: Paths,
    *,
    threads: Optional[int] = None,
    backend: Optional[str] = None,
    derived: Union[bool, Iterable[str]] = False,
) -> pd.DataFrame: ...
def read_timing_points(
    paths: Paths, *, threads: Optional[int] = None, backend: Optional[str] = None
) -> pd.DataFrame: ...
def read_summaries(
    paths: Paths, *, threads: Optional[int] = None, backend: Optional[str] = None
) -> pd.DataFrame: ...
def summary_frame(
    paths: Union[PathLike, Iterable[PathLike]],
    *,
    threads: Optional[int] = None,
    backend: Optional[str] = None,
) -> pd.DataFrame: ...
