"""compute_frame on pandas frames: the angles added as int32 columns of a
copy, on the frame's own rows and index, for Dask's empty meta frame too."""

import numpy
import pandas
import pytest

import angles
from conftest import NULLABLE_DTYPES, fitting_moves, random_moves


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


def test_nullable_integer_columns_without_na(rng):
    moves = random_moves(rng, 400)
    for dtype in NULLABLE_DTYPES:
        fitting = fitting_moves(moves, dtype)
        plain = pandas.DataFrame(fitting, columns=list(angles.MOVE_COLUMNS))
        expected = angles.compute_frame(plain)
        frame = plain.astype(dtype)
        found = angles.compute_frame(frame)
        pandas.testing.assert_frame_equal(found.drop(columns=["uX", "uY"]), frame)
        # Nullable columns give nullable angles, NA or none: the dtype
        # follows from the columns' dtypes alone.
        assert [str(found[name].dtype) for name in ("uX", "uY")] == ["Int32", "Int32"], dtype
        assert numpy.array_equal(found[["uX", "uY"]].to_numpy(), expected[["uX", "uY"]].to_numpy())
        assert numpy.array_equal(angles.compute_many(frame), angles.compute_many(fitting)), dtype
    # Nullable and numpy columns together, as frame.to_numpy() combines them.
    mixed = pandas.DataFrame(moves, columns=list(angles.MOVE_COLUMNS))
    mixed = mixed.astype({"x1": "Int64", "z2": "Int32", "y1": numpy.int32})
    expected = angles.compute_many(moves)
    assert numpy.array_equal(angles.compute_frame(mixed)[["uX", "uY"]].to_numpy(), expected)
    assert numpy.array_equal(angles.compute_many(mixed), expected)


def test_nullable_integer_columns_with_na():
    frame = pandas.DataFrame(
        {name: pandas.array([0, 1, 2, 3], dtype="Int64") for name in angles.MOVE_COLUMNS},
        index=[10, 20, 30, 40],
    )
    frame.loc[20, "x2"] = 3
    frame.loc[20, "y2"] = 5
    frame.loc[40, "x1"] = pandas.NA
    frame.loc[30, "y2"] = pandas.NA
    frame.loc[30, "z2"] = pandas.NA
    frame["z2"] = frame["z2"].astype("UInt16")
    # compute_many has no "no angle" for an NA: the first one row by row, by
    # its place in the moves and in the frame.
    message = r"moves\[2, 4\] is NA \(column 'y2', index 30\)"
    with pytest.raises(ValueError, match=message):
        angles.compute_many(frame)
    # compute_frame gives a row with an NA coordinate NA angles, each other
    # row its own.
    found = angles.compute_frame(frame)
    pandas.testing.assert_frame_equal(found.drop(columns=["uX", "uY"]), frame)
    assert found["uX"].isna().tolist() == [False, False, True, True]
    assert found["uY"].isna().tolist() == [False, False, True, True]
    present = frame.loc[[10, 20]].astype(numpy.int64)
    assert found.loc[[10, 20], ["uX", "uY"]].to_numpy(dtype=numpy.int32).tolist() == (
        angles.compute_many(present).tolist()
    )
    # The columns compute_frame is told of, in their order.
    renamed = frame.rename(columns={"y2": "b"})
    found = angles.compute_frame(renamed, columns=["x1", "b", "z1", "x2", "y1", "z2"])
    assert found["uX"].isna().tolist() == [False, False, True, True]
    # An NA outside the columns read is no concern.
    frame["other"] = pandas.array([None, 1, 2, 3], dtype="Int64")
    clean = frame.loc[[10, 20]]
    assert angles.compute_frame(clean)[["uX", "uY"]].to_numpy(dtype=numpy.int32).tolist() == (
        angles.compute_many(present).tolist()
    )
    # Rows of nothing but NA, or a column of another dtype beside: what the
    # present rows would give, an empty array of moves.
    gone = frame.iloc[2:]
    assert angles.compute_frame(gone)["uX"].isna().all()
    with pytest.raises(TypeError):
        angles.compute_frame(gone.astype({"z1": float}))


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
    (
        "nullable, out of range",
        pandas.DataFrame({n: [0, 2**31] for n in angles.MOVE_COLUMNS}, dtype="Int64"),
        {},
        OverflowError,
    ),
    (
        "nullable booleans",
        pandas.DataFrame({n: [True, False] for n in angles.MOVE_COLUMNS}, dtype="boolean"),
        {},
        TypeError,
    ),
    (
        "nullable floats",
        pandas.DataFrame({n: [0.0, 1.0] for n in angles.MOVE_COLUMNS}, dtype="Float64"),
        {},
        TypeError,
    ),
]


@pytest.mark.parametrize(
    "frame, options, error", [c[1:] for c in BAD_FRAMES], ids=[c[0] for c in BAD_FRAMES]
)
def test_refuses(frame, options, error):
    with pytest.raises(error):
        angles.compute_frame(frame, **options)
