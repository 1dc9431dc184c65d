"""Whole-degree direction angles of moves between points of the integer grid.

The digits are exactly those the ``angles`` program prints, for every input:
the same library computes them (coordinates scaled to fixed point, truncated
integer plane lengths, extended-precision arc cosines, truncation, the fold
and the two special cases).

>>> import angles
>>> angles.compute_angles((0, 0, 0), (3, 4, 0))
(45, 90)
>>> angles.result_line((0, 0, 0), (3, 4, 0))
'[0,0,0] => [3,4,0]: uX=45 uY=90'
>>> angles.compute_many([[0, 0, 0, 3, 4, 0], [10, -3, 7, 7, 1, 4]])
array([[ 45,  90],
       [ 36, 225]], dtype=int32)
>>> angles.parse_coordinate("0x1f")
31
>>> step = angles.explain((0, 0, 0), (1, 1, 1))["heading"]
>>> step["degrees"]["decimal"], step["angle"], step["double"]
('44.9938788428368587335', 44, 45)

Every function may be called from any number of threads at once, and leaves
the calling thread's floating-point state (the x87 control word and flags,
the MXCSR) as it found it. Coordinates are 32-bit integers; bools are refused
as coordinates.
"""

import json
import math
import operator
import sys

import numpy

from angles import _angles
from angles._angles import compute_angles, parse_coordinate, result_line

__all__ = [
    "compute_angles",
    "compute_many",
    "compute_frame",
    "explain",
    "parse_coordinate",
    "result_line",
    "MOVE_COLUMNS",
    "EXPLAIN_COLUMNS",
]

__version__ = _angles.__version__

#: The columns compute_frame reads by default, in the order of a move.
MOVE_COLUMNS = ("x1", "y1", "z1", "x2", "y2", "z2")

#: The columns compute_frame(..., explain=True) adds after uX and uY.
EXPLAIN_COLUMNS = (
    "heading_margin",
    "pitch_margin",
    "heading_double_differs",
    "pitch_double_differs",
)

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1
_MAX_THREADS = _angles.MAX_THREADS


def compute_many(moves, threads=1):
    """Return the direction angles of many moves at once.

    Parameters
    ----------
    moves : array_like of int, shape (n, 6)
        One move per row: x1, y1, z1, x2, y2, z2. Any integer dtype, byte
        order and memory layout is taken; every value must lie in the 32-bit
        range. A masked array is taken when no value is masked, and a pandas
        DataFrame as ``frame.to_numpy()`` makes it, with its nullable
        integer columns (``Int64`` and the like) read as their numpy dtypes
        when they hold no NA.
    threads : int, optional
        How many threads share the rows (1 to 256). The result is the same
        for any number.

    Returns
    -------
    numpy.ndarray of int32, shape (n, 2)
        Row i holds uX and uY of move i, as compute_angles gives them.

    Raises
    ------
    TypeError
        For an array that is not of integers (floats, objects, bools). A
        list that mixes True or False with integers is made an integer
        array by numpy before it is seen.
    ValueError
        For a shape other than (n, 6), threads outside 1..256, or a masked
        or NA value (naming the first one's row and column).
    OverflowError
        For a value outside the 32-bit range, naming its row and column.
    KeyboardInterrupt
        For Ctrl-C during a long call; see the notes.

    Notes
    -----
    The moves are checked whole before any is computed, so an error leaves
    nothing half done. The GIL is released while the angles are computed.
    Called from the main thread, a call of more than 4096 moves runs the
    handlers of the signals that arrive meanwhile every 20 ms or so: Ctrl-C
    stops it within about that time, and the KeyboardInterrupt (or any
    exception of a handler) propagates with no result. A thread that cannot
    be started leaves its share to the others, with the same result.
    """
    count = _thread_count(threads)
    return _angles._compute_many(_move_array(moves), count)


def explain(start, end):
    """Return the library's account of the move from start to end.

    Every value on the way to the angles, as the library computes them: the
    dict is the object of the line ``angles-batch --explain`` writes for the
    move, read by json.loads. Its keys::

        kind ("move"), start, end, smallDomain,
        heading, pitch: one plane each (x-z for uY, y-z for uX before the fold)
            side, z            the differences, end minus start (ints)
            scaledSide, scaledZ  the same in the library's fixed point (ints)
            sum                their squares' sum, exact (a str of digits)
            distance           its integer square root, truncated (int)
            ratio, radians, degrees
                               the 80-bit values (None for a plane with no
                               move): {"sign": 0 or 1, "exponent": 4 hex
                               digits, "significand": 16 hex digits,
                               "decimal": exactly rounded to 21 digits}
            truncated          the degrees truncated (int)
            nearest, offset    the nearest whole degree (int) and degrees
                               minus it (an exact decimal str); None for a
                               plane with no move
            mirrored, angle    the mirror (side < 0) and the plane angle
            double, doubleDiffers
                               trunc(degrees(acos(z / hypot(side, z)))) in
                               doubles, mirrored alike, and whether it is
                               another digit than angle
        fold: {"applied", "remainder" (None without the fold), "uX"},
        special ("none", "uX180uY270" or "uX90uY90"), uX, uY

    The decimals and the 80-bit fields stay strings, so that nothing is
    rounded again (``int(value["significand"], 16)`` gives the integer).
    Takes and checks its points as compute_angles does.
    """
    # Python reads a decimal integer with the help of a double (its size
    # estimate), which raises the inexact flag, or traps where the caller has
    # unmasked it: the line is read under the default state, and the
    # caller's comes back.
    return _angles._keeping_floating_point_state(json.loads, _angles._explain_json(start, end))


def compute_frame(frame, columns=MOVE_COLUMNS, explain=False):
    """Return a copy of a DataFrame with the angles of its moves added.

    Parameters
    ----------
    frame : pandas.DataFrame
        One move per row, in the six columns named by `columns`.
    columns : sequence of str, optional
        The columns of x1, y1, z1, x2, y2, z2, in that order.
    explain : bool, optional
        Also add, from each move's explanation (see `explain`), the columns
        of EXPLAIN_COLUMNS: ``heading_margin`` and ``pitch_margin``, the
        distance of each plane's degrees to the nearest whole degree (the
        double nearest the library's exact decimal; NaN for a plane with no
        move), and ``heading_double_differs`` and ``pitch_double_differs``,
        whether the usual double formula gives the plane another digit.
        One explanation per row: far slower than the angles alone.

    Returns
    -------
    pandas.DataFrame
        A copy of `frame` with int32 columns ``uX`` and ``uY`` added (or
        replaced), and with `explain` the float64 and bool columns above.
        When one of the six columns is one of pandas' nullable integer
        columns (``Int32``, ``UInt64``, ...), ``uX`` and ``uY`` are pandas'
        nullable ``Int32`` and the two flags its nullable ``boolean``, and a
        row with an NA among its coordinates gets NA angles and flags (and
        NaN margins): it names no move, as a line that ``angles-batch
        --csv`` rejects gets empty angles. The dtypes of the result follow
        from the dtypes of the frame alone, never from its values, and an
        empty frame gives an empty one with the same columns: what Dask
        infers from a sample of two rows (the second of them NA in a
        nullable column) is what every partition gives, so the function
        goes into ``map_partitions`` as it is, without ``meta=``::

            ddf.map_partitions(angles.compute_frame)
            ddf.map_partitions(angles.compute_frame, explain=True)

    Raises
    ------
    KeyError
        For a column that the frame lacks.
    TypeError, ValueError, OverflowError
        As compute_many does for the moves of the columns, NA apart (see
        above); the other columns are not read. compute_many itself refuses
        an NA, as it has no way to say "no angle" in an int32 array.
    """
    names = list(columns)
    if len(names) != 6:
        raise ValueError(f"columns must name 6 columns, not {len(names)}")
    if not isinstance(explain, (bool, numpy.bool_)):
        raise TypeError(f"explain must be a bool, not {type(explain).__name__}")
    # pandas clears floating-point exception flags as it goes; the caller
    # gets its own back.
    return _angles._keeping_floating_point_state(
        _frame_with_angles, frame, names, bool(explain)
    )


def _frame_with_angles(frame, names, explained):
    """compute_frame's work, once its columns are checked."""
    moves = frame.loc[:, names]
    result = frame.copy()
    nullable = any(_is_nullable_integer(dtype) for dtype in moves.dtypes)
    if len(frame) == 0:
        # Dask's meta frame, or an empty partition: whatever dtype its
        # columns have, there is nothing to check or compute.
        missing = numpy.zeros(0, dtype=bool)
        rows = numpy.empty((0, 6), dtype=numpy.int32)
    elif nullable:
        missing = _missing_rows(moves)
        rows = _frame_moves(moves.iloc[numpy.flatnonzero(~missing)])
    else:
        missing = None
        rows = _frame_moves(moves)
    found = compute_many(rows)
    columns = {"uX": found[:, 0], "uY": found[:, 1]}
    if explained:
        columns.update(zip(EXPLAIN_COLUMNS, _explanation_columns(rows)))
    for name, values in columns.items():
        result[name] = _with_missing(values, missing) if nullable else values
    return result


def _missing_rows(moves):
    """Which rows of the move columns hold an NA (only a nullable column
    can), as a bool array."""
    missing = numpy.zeros(len(moves), dtype=bool)
    for position in range(moves.shape[1]):
        column = moves.iloc[:, position]
        if _is_nullable_integer(column.dtype):
            missing |= column.isna().to_numpy(dtype=bool)
    return missing


def _with_missing(values, missing):
    """values, one per row without an NA, spread over all the rows, as the
    nullable column of their kind: Int32 angles and boolean flags with NA,
    float64 margins with NaN, where a row is missing."""
    import pandas

    count = len(missing)
    present = ~missing
    if values.dtype == numpy.float64:
        full = numpy.full(count, numpy.nan)
        full[present] = values
        return full
    full = numpy.zeros(count, dtype=values.dtype)
    full[present] = values
    if values.dtype == bool:
        return pandas.arrays.BooleanArray(full, missing.copy())
    return pandas.arrays.IntegerArray(full, missing.copy())


def _margin(plane):
    """The distance of a plane's degrees to the nearest whole degree, as the
    double nearest the library's exact decimal; NaN for no move in it."""
    offset = plane["offset"]
    return math.nan if offset is None else abs(float(offset))


def _explanation_columns(rows):
    """The columns of EXPLAIN_COLUMNS for the moves of `rows` (checked by
    compute_many already), one explanation per move."""
    count = len(rows)
    margins = numpy.empty((count, 2), dtype=numpy.float64)
    differs = numpy.empty((count, 2), dtype=bool)
    for i, row in enumerate(numpy.asarray(rows).tolist()):
        found = explain(row[:3], row[3:])
        for j, plane in enumerate((found["heading"], found["pitch"])):
            margins[i, j] = _margin(plane)
            differs[i, j] = plane["doubleDiffers"]
    return margins[:, 0], margins[:, 1], differs[:, 0], differs[:, 1]


def _thread_count(threads):
    """The number of threads asked for, checked."""
    if type(threads) is int and 1 <= threads <= _MAX_THREADS:
        # The common case, without the general checks' calls.
        return threads
    if isinstance(threads, (bool, numpy.bool_)):
        raise TypeError("threads must be an integer, not a bool")
    try:
        value = operator.index(threads)
    except TypeError:
        raise TypeError(
            f"threads must be an integer, not {type(threads).__name__}"
        ) from None
    if not 1 <= value <= _MAX_THREADS:
        raise ValueError(f"threads must lie in 1..{_MAX_THREADS}, not {value}")
    return value


def _move_array(moves):
    """moves as an integer array of shape (n, 6), or the error it deserves.

    The values themselves (the 32-bit range) are checked by the extension as
    it reads them: numpy's casts and comparisons would clear the caller's
    floating-point exception flags. The few places here that need numpy's
    or pandas' own operations (a masked array's mask, a frame's columns) run
    with the caller's floating-point state kept.
    """
    if (
        type(moves) is numpy.ndarray
        and moves.ndim == 2
        and moves.shape[1] == 6
        and moves.dtype.kind in "iu"
    ):
        # A plain integer array of the right shape, as _checked_array would
        # return it, without its calls: for a small call they cost more than
        # its moves.
        return moves
    if isinstance(moves, numpy.ma.MaskedArray):
        return _angles._keeping_floating_point_state(_unmasked_array, moves)
    if _is_frame(moves):
        moves = _angles._keeping_floating_point_state(_frame_moves, moves)
    return _checked_array(moves)


def _checked_array(moves):
    """_move_array's checks of type and shape."""
    array = numpy.asarray(moves)
    if array.dtype.kind in "fcO" and not isinstance(moves, numpy.ndarray):
        # A list with an integer beyond 64 bits (object) or beyond the
        # int64 range alongside small ones (float64) is still a list of
        # integers: name the value that is out of range.
        _raise_for_wide_integers(moves)
    if array.ndim != 2 or array.shape[1] != 6:
        raise ValueError(f"moves must have shape (n, 6), not {array.shape}")
    kind = array.dtype.kind
    if kind == "b":
        raise TypeError("moves must be integers, not bools")
    if kind not in "iu":
        raise TypeError(f"moves must be integers, not {array.dtype}")
    return array


def _raise_for_wide_integers(moves):
    """For nested sequences of Python integers that numpy could not hold as
    integers: raise OverflowError for the first one outside the 32-bit
    range. Returns (for the caller's own checks) when they are anything
    else."""
    try:
        rows = [list(row) for row in moves]
    except TypeError:
        return
    for row_index, row in enumerate(rows):
        if len(row) != 6:
            return
        for column, value in enumerate(row):
            if isinstance(value, bool) or not isinstance(value, int):
                return
            if not _INT32_MIN <= value <= _INT32_MAX:
                _raise_overflow(row_index, column, value)


def _raise_overflow(row, column, value):
    raise OverflowError(
        f"moves[{row}, {column}] = {value} is outside the 32-bit range"
    )


def _unmasked_array(moves):
    """A masked array's data, checked, once no value of it is masked: numpy
    itself reads the data under the mask as if it were not."""
    array = _checked_array(moves.data)
    mask = numpy.ma.getmask(moves)
    if mask is not numpy.ma.nomask and mask.any():
        row, column = (int(i) for i in numpy.argwhere(mask)[0])
        raise ValueError(f"moves[{row}, {column}] is masked; every coordinate must be a value")
    return array


def _is_frame(moves):
    """Whether moves is a pandas DataFrame (pandas is not imported for it:
    a frame exists only once pandas is)."""
    pandas = sys.modules.get("pandas")
    return pandas is not None and isinstance(moves, pandas.DataFrame)


def _is_nullable_integer(dtype):
    """Whether dtype is one of pandas' integer dtypes that allow NA (Int64,
    UInt32 and the rest), which numpy knows only as object."""
    import pandas

    return (
        isinstance(dtype, pandas.api.extensions.ExtensionDtype)
        and getattr(dtype, "kind", None) in ("i", "u")
        and isinstance(getattr(dtype, "numpy_dtype", None), numpy.dtype)
    )


def _frame_moves(frame):
    """A frame's columns as one array, as frame.to_numpy() makes it, but with
    each nullable integer column read as its numpy dtype once it is seen to
    hold no NA: a frame of Int64 columns gives what one of int64 columns
    does. An NA is a ValueError naming the first one, row by row."""
    import pandas

    columns = [frame.iloc[:, position] for position in range(frame.shape[1])]
    nullable = [i for i, column in enumerate(columns) if _is_nullable_integer(column.dtype)]
    if not nullable:
        return frame.to_numpy()
    first = None
    for position in nullable:
        missing = columns[position].isna().to_numpy()
        if missing.any():
            found = (int(missing.argmax()), position)
            first = found if first is None else min(first, found)
    if first is not None:
        row, position = first
        raise ValueError(
            f"moves[{row}, {position}] is NA (column {frame.columns[position]!r}, "
            f"index {frame.index[row]!r}); every coordinate must be an integer"
        )
    plain = {
        position: (
            column.to_numpy(dtype=column.dtype.numpy_dtype)
            if position in nullable
            else column.to_numpy()
        )
        for position, column in enumerate(columns)
    }
    return pandas.DataFrame(plain).to_numpy()
