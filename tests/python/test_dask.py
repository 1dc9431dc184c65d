"""compute_frame on a Dask dataframe: first map_partitions as it is (no
meta=) on every column dtype compute_frame takes, nullable ones with NA
included, where the result's dtypes must be those of every partition; then,
on clusters of two worker processes, CSV files of a million moves in all
read in partitions, the angles added partition by partition on the workers,
written back as CSV, row for row what angles-batch --csv writes for the same
files.

Two clusters run it: a LocalCluster in the test's process, and one started
as on real machines, a `dask scheduler` process and two `dask worker`
processes from the command line on the loopback interface, found through the
scheduler's file."""

import math
import os
import signal
import subprocess
import sys
import time
import types

import dask
import dask.dataframe as dask_dataframe
import dask.utils
import distributed
import numpy
import pandas
import pytest

import angles
from conftest import INTEGER_DTYPES, NULLABLE_DTYPES, fitting_moves, random_moves

MOVES = 1_000_000
FILES = 4
HEADER = ",".join(angles.MOVE_COLUMNS)
# Small, so that a partition that held far more than its rows would show as
# the nanny restarting its worker; a worker with numpy, pandas and the
# extension loaded and a partition of 4 MB in hand needs some 200 MiB.
MEMORY_LIMIT = "512MiB"
# Every wait on the command-line cluster is bounded by this, in seconds: the
# start of the scheduler and of the workers, and their stop.
PATIENCE = 120


# The column dtypes of map_partitions' frames: each integer dtype of numpy
# and each nullable one of pandas for all six columns, and the two mixed.
COLUMN_DTYPES = [[dtype] * 6 for dtype in INTEGER_DTYPES + NULLABLE_DTYPES] + [
    ["Int64", "int32", "UInt8", "int64", "Int32", "uint16"],
]
# The partitions of the frames with nullable columns: (rows, where the NAs
# are as (row, column) pairs). One without NA, one with NAs in some rows, one
# of NA rows alone, and an empty one.
PARTITIONS = [
    (40, []),
    (40, [(0, 0), (3, 5), (3, 2), (17, 4), (39, 1)]),
    (3, [(0, 3), (1, 0), (2, 5)]),
    (0, []),
]


def _partitions(rng, dtypes):
    """pandas frames of random moves in the given column dtypes, one per
    entry of PARTITIONS (the NAs only where a column can hold them), with
    their row labels running on across them."""
    parts, start = [], 0
    for rows, nas in PARTITIONS:
        moves = random_moves(rng, rows)
        columns = {}
        for position, (name, dtype) in enumerate(zip(angles.MOVE_COLUMNS, dtypes)):
            values = pandas.array(fitting_moves(moves[:, position], dtype), dtype=dtype)
            if dtype in NULLABLE_DTYPES:
                for row, column in nas:
                    if column == position:
                        values[row] = pandas.NA
            columns[name] = values
        parts.append(pandas.DataFrame(columns, index=range(start, start + rows)))
        start += rows
    return parts


def _expected_part(part, explain):
    """compute_frame's result for a partition, decided row by row: the angles
    (and with explain the explanation's margins and flags) of the row's move
    read as plain integers, or nothing for a row with an NA; with the
    dtypes compute_frame is to give: int32, float64 and bool for numpy
    columns, Int32, float64 and boolean when any column is nullable."""
    nullable = any(str(dtype) in NULLABLE_DTYPES for dtype in part.dtypes)
    values = {"uX": [], "uY": []}
    if explain:
        values.update({name: [] for name in angles.EXPLAIN_COLUMNS})
    for row in part.itertuples(index=False):
        if any(value is pandas.NA for value in row):
            for name, column in values.items():
                column.append(math.nan if name.endswith("margin") else None)
            continue
        move = [int(value) for value in row]
        values["uX"].append(angles.compute_angles(move[:3], move[3:])[0])
        values["uY"].append(angles.compute_angles(move[:3], move[3:])[1])
        if explain:
            found = angles.explain(move[:3], move[3:])
            for plane in ("heading", "pitch"):
                offset = found[plane]["offset"]
                values[f"{plane}_margin"].append(
                    math.nan if offset is None else abs(float(offset)))
                values[f"{plane}_double_differs"].append(found[plane]["doubleDiffers"])
    expected = part.copy()
    for name, column in values.items():
        dtype = ("float64" if name.endswith("margin")
                 else ("boolean" if nullable else "bool") if name.endswith("differs")
                 else ("Int32" if nullable else "int32"))
        expected[name] = pandas.array(column, dtype=dtype)
    return expected


@pytest.mark.parametrize("explain", [False, True], ids=["angles", "explain=True"])
@pytest.mark.parametrize("dtypes", COLUMN_DTYPES, ids=lambda dtypes: "/".join(sorted(set(dtypes))))
def test_map_partitions_without_meta_on_every_column_dtype(rng, dtypes, explain):
    parts = _partitions(rng, dtypes)
    frame = dask_dataframe.from_delayed([dask.delayed(part) for part in parts],
                                        meta=parts[0].iloc[:0])
    # Dask infers the result's dtypes from compute_frame on a sample of two
    # rows, the second NA in nullable columns.
    found = frame.map_partitions(angles.compute_frame, explain=explain)
    with dask.config.set(scheduler="synchronous"):
        computed = [part.compute() for part in found.to_delayed()]
    for part, result in zip(parts, computed):
        expected = _expected_part(part, explain)
        pandas.testing.assert_frame_equal(result, expected)
        # Every partition has the dtypes Dask was told of.
        pandas.testing.assert_series_equal(result.dtypes, found.dtypes)


def _stop(processes):
    """Stop processes started in sessions of their own, the last started
    first (the workers before their scheduler, which they would otherwise
    wait for): SIGTERM (a worker's nanny stops its worker), then SIGKILL to
    what is left of the process's group, a worker its nanny left behind
    included."""
    for process in reversed(processes):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=PATIENCE / 4)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(timeout=PATIENCE / 4)


def _log_tail(path):
    try:
        return "".join(open(path, encoding="utf-8", errors="replace").readlines()[-20:])
    except OSError:
        return ""


def _command_line_cluster(request, where):
    """`python -m dask scheduler` and two `python -m dask worker` with this
    test's interpreter, the venv's, so that the workers import angles from
    the same installation as the test; ports chosen by the system."""
    scheduler_file = where / "scheduler.json"
    processes = []
    request.addfinalizer(lambda: _stop(processes))

    def start(name, *arguments):
        log = open(where / f"{name}.log", "wb")
        processes.append(
            subprocess.Popen(
                [sys.executable, "-m", "dask", *arguments],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                cwd=where, start_new_session=True,
            )
        )
        log.close()

    start("scheduler", "scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
          # Its HTTP server (health and metrics) serves without the dashboard
          # too, on port 8787 unless told otherwise.
          "--dashboard-address", "127.0.0.1:0", "--no-show",
          "--scheduler-file", str(scheduler_file))
    deadline = time.monotonic() + PATIENCE
    while not scheduler_file.exists():
        if processes[0].poll() is not None or time.monotonic() > deadline:
            pytest.fail("dask scheduler did not write its file:\n"
                        + _log_tail(where / "scheduler.log"))
        time.sleep(0.1)
    for number in range(2):
        start(f"worker-{number}", "worker", "--scheduler-file", str(scheduler_file),
              "--host", "127.0.0.1", "--nthreads", "1", "--memory-limit", MEMORY_LIMIT,
              "--no-dashboard", "--name", f"worker-{number}", "--death-timeout", str(PATIENCE),
              "--local-directory", str(where / f"worker-{number}"))

    client = distributed.Client(scheduler_file=str(scheduler_file), timeout=PATIENCE)
    request.addfinalizer(client.close)
    try:
        client.wait_for_workers(2, timeout=PATIENCE)
    except (TimeoutError, distributed.TimeoutError):
        pytest.fail("the two dask workers did not join:\n"
                    + "".join(_log_tail(where / f"worker-{n}.log") for n in range(2)))
    # The nannies are the processes started here; each worker is the child
    # of one of them.
    return types.SimpleNamespace(
        client=client, parents={process.pid for process in processes[1:]},
        memory_limit=dask.utils.parse_bytes(MEMORY_LIMIT))


def _local_cluster(request):
    """Two worker processes of one thread on the loopback interface, no
    dashboard, their nannies in this process."""
    local = distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
        dashboard_address=None, silence_logs=40, memory_limit=MEMORY_LIMIT,
    )
    request.addfinalizer(local.close)
    client = distributed.Client(local)
    request.addfinalizer(client.close)
    return types.SimpleNamespace(
        client=client, parents={os.getpid()},
        memory_limit=dask.utils.parse_bytes(MEMORY_LIMIT))


@pytest.fixture(scope="module", params=["LocalCluster", "dask scheduler, dask worker"])
def cluster(request, tmp_path_factory):
    if request.param == "LocalCluster":
        return _local_cluster(request)
    return _command_line_cluster(request, tmp_path_factory.mktemp("cluster"))


@pytest.fixture(scope="module")
def moves_files(tmp_path_factory):
    """CSV files of moves of every kind, each with the header pandas and Dask
    read their column names from, named so that their glob sorts in order."""
    rng = numpy.random.default_rng(1222)
    moves = random_moves(rng, MOVES)
    where = tmp_path_factory.mktemp("dask")
    paths = []
    for number, part in enumerate(numpy.array_split(moves, FILES)):
        paths.append(where / f"moves-{number}.csv")
        pandas.DataFrame(part, columns=list(angles.MOVE_COLUMNS)).to_csv(paths[-1], index=False)
    return paths


def test_map_partitions_on_a_cluster_equals_angles_batch(cluster, moves_files, batch_program,
                                                          tmp_path):
    client = cluster.client
    workers = client.scheduler_info()["workers"]
    assert len(workers) == 2
    assert {worker["nthreads"] for worker in workers.values()} == {1}
    assert {worker["memory_limit"] for worker in workers.values()} == {cluster.memory_limit}
    # Each worker is a process of its own, a child of a nanny started for
    # this test, and imports the angles the test imports (a lambda, as
    # cloudpickle sends it whole; angles goes by name).
    seen = client.run(lambda: (os.getpid(), os.getppid(), sys.prefix, angles.__file__))
    assert len({pid for pid, _, _, _ in seen.values()}) == 2
    assert {parent for _, parent, _, _ in seen.values()} <= cluster.parents
    assert {(prefix, where) for _, _, prefix, where in seen.values()} == {
        (sys.prefix, angles.__file__)}

    frame = dask_dataframe.read_csv(str(moves_files[0].parent / "moves-*.csv"),
                                    blocksize=4_000_000)
    assert frame.npartitions >= 2 * FILES
    with_angles = frame.map_partitions(angles.compute_frame)
    assert list(with_angles.columns) == list(angles.MOVE_COLUMNS) + ["uX", "uY"]
    assert list(with_angles.dtypes.astype(str)[-2:]) == ["int32", "int32"]
    parts = with_angles.to_csv(str(tmp_path / "angles-*.csv"), index=False, compute=True)
    assert len(parts) == frame.npartitions
    # No worker died on the way (the nanny restarts one that passes its
    # memory limit, under a new process).
    assert set(client.run(os.getpid).values()) == {pid for pid, _, _, _ in seen.values()}

    rows = []
    for part in sorted(parts, key=lambda name: int(name.rsplit("-", 1)[1].split(".")[0])):
        lines = open(part, encoding="ascii").read().splitlines()
        assert lines[0] == HEADER + ",uX,uY"
        rows.extend(lines[1:])
    assert len(rows) == MOVES

    # angles-batch writes one header for all the files: the first file's
    # header line is that header (output line N stays input line N), and the
    # header line of each later file gives an empty row; none is a rejection.
    batch = subprocess.run(
        [str(batch_program), "--csv", *map(str, moves_files)], capture_output=True, check=False
    )
    assert batch.returncode == 0
    assert batch.stderr == b""
    expected = batch.stdout.decode("ascii").split("\n")
    assert expected[0] == HEADER + ",uX,uY"
    assert expected[-1] == ""
    expected = expected[1:-1]
    sizes = [len(part) for part in numpy.array_split(numpy.empty(MOVES), FILES)]
    headers = [sum(sizes[:k]) + k - 1 for k in range(1, FILES)]
    assert [expected[line] for line in headers] == [",,,,,,,"] * (FILES - 1)
    headers = set(headers)
    assert rows == [row for line, row in enumerate(expected) if line not in headers]
