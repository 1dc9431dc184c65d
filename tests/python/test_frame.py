"""compute_frame on pandas frames: the angles added as int32 columns of a
copy, on the frame's own rows and index, for Dask's empty meta frame too."""

import numpy
import pandas
import pytest

import angles
from conftest import random_moves


def test_adds_the_angles_of_each_row(rng):
    moves = random_moves(rng, 1000)
    frame = pandas.DataFrame(moves, columns=list(angles.MOVE_COLUMNS))
    frame["label"] = [f"move {i}" for i in range(len(frame))]
    frame.index = frame.index * 3 + 7
    kept = frame.copy()
    result = angles.compute_frame(frame)
    pandas.testing.assert_frame_equal(frame, kept)
    assert list(result.columns) == list(angles.MOVE_COLUMNS) + ["label", "uX", "uY"]
    assert result["uX"].dtype == numpy.int32 and result["uY"].dtype == numpy.int32
    assert result.index.equals(frame.index)
    expected = angles.compute_many(moves)
    assert numpy.array_equal(result[["uX", "uY"]].to_numpy(), expected)
    pandas.testing.assert_frame_equal(result.drop(columns=["uX", "uY"]), frame)


def test_other_column_names_and_types():
    frame = pandas.DataFrame(
        {
            "z2": numpy.array([4, 0], dtype=numpy.int16),
            "a": [10, 0],
            "b": numpy.array([-3, 0], dtype=numpy.int8),
            "c": [7, 0],
            "x2": numpy.array([7, 3], dtype=numpy.uint32),
            "y2": [1, 4],
        }
    )
    result = angles.compute_frame(frame, columns=["a", "b", "c", "x2", "y2", "z2"])
    assert result[["uX", "uY"]].to_numpy().tolist() == [[36, 225], [45, 90]]


def test_empty_frames_of_any_column_type():
    for dtype in (numpy.int64, object, float):
        frame = pandas.DataFrame({name: pandas.Series([], dtype=dtype) for name in angles.MOVE_COLUMNS})
        result = angles.compute_frame(frame)
        assert len(result) == 0
        assert list(result.columns) == list(angles.MOVE_COLUMNS) + ["uX", "uY"]
        assert result["uX"].dtype == numpy.int32 and result["uY"].dtype == numpy.int32


# What compute_frame refuses, before computing anything.
BAD_FRAMES = [
    ("missing column", pandas.DataFrame({"x1": [0]}), {}, KeyError),
    ("five columns", pandas.DataFrame({"x1": [0]}), {"columns": ["x1"] * 5}, ValueError),
    (
        "float columns",
        pandas.DataFrame({n: [0.5] for n in angles.MOVE_COLUMNS}),
        {},
        TypeError,
    ),
    (
        "out of range",
        pandas.DataFrame({n: [0, 2**31] for n in angles.MOVE_COLUMNS}),
        {},
        OverflowError,
    ),
]


@pytest.mark.parametrize(
    "frame, options, error", [c[1:] for c in BAD_FRAMES], ids=[c[0] for c in BAD_FRAMES]
)
def test_refuses(frame, options, error):
    with pytest.raises(error):
        angles.compute_frame(frame, **options)
