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
    EngineError as EngineError,
    ParseManyIterator as ParseManyIterator,
    ReportedLine as ReportedLine,
    array_dtype as array_dtype,
    cpu_supports_avx2 as cpu_supports_avx2,
    engine_info as engine_info,
    parse as parse,
    parse_many as parse_many,
)

PathLike = Union[str, "os.PathLike[str]"]
SUMMARY_COLUMNS: Dict[str, str]

def scan(directory: PathLike) -> List[str]: ...
def summary_frame(
    paths: Union[PathLike, Iterable[PathLike]],
    *,
    threads: Optional[int] = None,
    backend: Optional[str] = None,
) -> pd.DataFrame: ...
