from typing import Any, Sequence, SupportsIndex, Tuple

import numpy
import numpy.typing

from angles._angles import compute_angles as compute_angles
from angles._angles import parse_coordinate as parse_coordinate
from angles._angles import result_line as result_line

__version__: str
__all__: list[str]

MOVE_COLUMNS: Tuple[str, str, str, str, str, str]
EXPLAIN_COLUMNS: Tuple[str, str, str, str]

def compute_many(
    moves: numpy.typing.ArrayLike, threads: SupportsIndex = ...
) -> numpy.typing.NDArray[numpy.int32]: ...
def compute_frame(frame: Any, columns: Sequence[str] = ..., explain: bool = ...) -> Any: ...
def explain(start: Sequence[SupportsIndex], end: Sequence[SupportsIndex]) -> dict[str, Any]: ...
