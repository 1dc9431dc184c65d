from typing import Any, Callable, Sequence, SupportsIndex, Tuple, TypeVar, Union

import numpy
import numpy.typing

__version__: str
MAX_THREADS: int

T = TypeVar("T")

def compute_angles(
    start: Sequence[SupportsIndex], end: Sequence[SupportsIndex]
) -> Tuple[int, int]: ...
def result_line(start: Sequence[SupportsIndex], end: Sequence[SupportsIndex]) -> str: ...
def _explain_json(start: Sequence[SupportsIndex], end: Sequence[SupportsIndex]) -> str: ...
def parse_coordinate(text: Union[str, bytes]) -> int: ...
def _compute_many(
    moves: numpy.typing.NDArray[numpy.int32], threads: int
) -> numpy.typing.NDArray[numpy.int32]: ...
def _keeping_floating_point_state(function: Callable[..., T], *args: Any) -> T: ...
