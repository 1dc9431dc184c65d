"""compute_frame on a Dask dataframe, on a cluster of two worker processes:
a CSV file of a million moves read in partitions, the angles added partition
by partition on the workers, written back as CSV, row for row what
angles-batch --csv writes for the same file."""

import subprocess

import dask.dataframe as dask_dataframe
import distributed
import numpy
import pandas
import pytest

import angles
from conftest import random_moves

MOVES = 1_000_000
HEADER = ",".join(angles.MOVE_COLUMNS)


@pytest.fixture(scope="module")
def cluster():
    """A cluster of its own: two worker processes of one thread on the
    loopback interface, no dashboard."""
    with distributed.LocalCluster(
        n_workers=2,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        silence_logs=40,
    ) as local, distributed.Client(local) as client:
        yield client


@pytest.fixture(scope="module")
def moves_file(tmp_path_factory):
    """A CSV file of moves of every kind, with the header pandas and Dask
    read their column names from."""
    rng = numpy.random.default_rng(1222)
    moves = random_moves(rng, MOVES)
    path = tmp_path_factory.mktemp("dask") / "moves.csv"
    pandas.DataFrame(moves, columns=list(angles.MOVE_COLUMNS)).to_csv(path, index=False)
    return path


def test_map_partitions_on_a_cluster_equals_angles_batch(cluster, moves_file, batch_program, tmp_path):
    frame = dask_dataframe.read_csv(moves_file, blocksize=4_000_000)
    assert frame.npartitions >= 4
    with_angles = frame.map_partitions(angles.compute_frame)
    assert list(with_angles.columns) == list(angles.MOVE_COLUMNS) + ["uX", "uY"]
    assert list(with_angles.dtypes.astype(str)[-2:]) == ["int32", "int32"]
    parts = with_angles.to_csv(str(tmp_path / "angles-*.csv"), index=False, compute=True)
    assert len(parts) == frame.npartitions
    assert len(cluster.scheduler_info()["workers"]) == 2

    rows = []
    for part in sorted(parts, key=lambda name: int(name.rsplit("-", 1)[1].split(".")[0])):
        lines = open(part, encoding="ascii").read().splitlines()
        assert lines[0] == HEADER + ",uX,uY"
        rows.extend(lines[1:])
    assert len(rows) == MOVES

    # angles-batch reads the header line as a move too, rejects it, and
    # writes its empty row for it.
    batch = subprocess.run(
        [str(batch_program), "--csv", str(moves_file)], capture_output=True, check=False
    )
    assert batch.returncode == 1
    assert batch.stderr.decode().startswith(f"angles-batch: {moves_file}:1: ")
    expected = batch.stdout.decode("ascii").split("\n")
    assert expected[:2] == [HEADER + ",uX,uY", ",,,,,,,"]
    assert expected[-1] == ""
    assert rows == expected[2:-1]
