"""decode through the module gives what recondecode writes, field by field,
for every kind: level records, HDOB rows and fixes as its CSV tables hold
them, and the skipped messages."""
import csv
import io
import math
import threading

import numpy as np
import pytest

import tcrecon
from conftest import FEEDS, feed_text, parse_levels, run_recondecode, same_value


def as_rows(levels):
    return [{name: (v.item() if hasattr(v, "item") else v) for name, v in zip(levels.dtype.names, rec)}
            for rec in levels]


def assert_levels_equal(levels, text):
    expected = parse_levels(text)
    got = as_rows(levels)
    assert len(got) == len(expected)
    for i, (g, e) in enumerate(zip(got, expected)):
        for name in tcrecon.LEVEL_DTYPE.names:
            assert same_value(g[name], e[name]), (i, name, g[name], e[name])


def assert_table_equal(columns, csv_text):
    """Every cell of recondecode's CSV table equals the module's column
    entry: texts exactly, numbers to the decimals the table prints."""
    table = list(csv.DictReader(io.StringIO(csv_text)))
    assert len(table) > 0
    assert list(columns) == list(table[0].keys())
    for name, column in columns.items():
        assert len(column) == len(table), name
        for i, row in enumerate(table):
            cell, value = row[name], column[i]
            if column.dtype.kind == "U":
                assert str(value) == cell, (i, name)
            elif cell == "":
                assert math.isnan(value), (i, name, value)
            else:
                decimals = len(cell.split(".")[1]) if "." in cell else 0
                assert f"{value:.{decimals}f}" == cell, (i, name, value, cell)


def skipped_notes(skipped):
    return [f"recondecode: skipped line {s.line}: {s.heading}: {s.reason}" for s in skipped]


@pytest.mark.parametrize("feed", FEEDS, ids=[f[0] for f in FEEDS])
def test_module_equals_recondecode(feed, tmp_path):
    _, path, kind, year, month, refday, platform = feed
    text = feed_text(path)
    got = tcrecon.decode(kind, text, year, month, refday, platform)
    assert got.levels.dtype == tcrecon.LEVEL_DTYPE
    if kind == "feed":
        _, _, status = run_recondecode(kind, text, year, month, refday, platform, tmp_path, "--out", "out")
        assert status == (1 if got.skipped else 0)
        out = tmp_path / "out"
        assert_levels_equal(got.levels, (out / "levels.txt").read_text())
        assert_table_equal(got.hdob, (out / "hdob.csv").read_text())
        assert_table_equal(got.fixes, (out / "fixes.csv").read_text())
        assert "".join(f"line {s.line}: {s.heading}: {s.reason}\n" for s in got.skipped) == \
            (out / "skipped.txt").read_text()
        assert len(got.levels) > 0
        return
    stdout, stderr, status = run_recondecode(kind, text, year, month, refday, platform, tmp_path)
    assert status == (1 if got.skipped else 0)
    assert skipped_notes(got.skipped) == stderr.splitlines()
    if kind == "vdm":
        assert got.hdob == {} and len(got.levels) == 0
        csv_text, _, _ = run_recondecode(kind, text, year, month, refday, platform, tmp_path, "--csv")
        assert_table_equal(got.fixes, csv_text)
        return
    assert len(got.levels) > 0
    assert_levels_equal(got.levels, stdout)
    assert got.fixes == {}
    if kind == "hdob":
        csv_text, _, _ = run_recondecode(kind, text, year, month, refday, platform, tmp_path, "--csv")
        assert_table_equal(got.hdob, csv_text)
    else:
        assert got.hdob == {}


def test_missing_values_are_nan_and_markers_stay():
    levels = tcrecon.decode("drop", feed_text(FEEDS[0][1]), 26, 8, 25, 2).levels
    dlm = levels[levels["tag"] == "DLMW"]
    assert len(dlm) >= 1 and np.all(dlm["pressure"] == 1099.0)
    assert np.all(np.isnan(dlm["temperature"])) and np.all(np.isnan(dlm["rh"]))
    assert not np.any(levels["pressure"] == -99.0)


def test_results_go_straight_into_dataframes():
    pandas = pytest.importorskip("pandas")
    got = tcrecon.decode("feed", feed_text(FEEDS[-1][1]), 26, 8, 29, 2)
    levels = pandas.DataFrame(got.levels)
    assert list(levels.columns) == list(tcrecon.LEVEL_DTYPE.names) and len(levels) == len(got.levels)
    hdob = pandas.DataFrame(got.hdob)
    assert hdob["wind_speed_kt"].dtype == np.float64 and hdob["aircraft"].iloc[0] != ""
    fixes = pandas.DataFrame(got.fixes)
    assert len(fixes) == len(got.fixes["lat"]) > 0


def test_text_without_messages_gives_nothing():
    levels, skipped, hdob, fixes = tcrecon.decode("drop", "nothing here\n\n000\n", 26, 8, 25)
    assert levels.shape == (0,) and skipped == [] and hdob == {} and fixes == {}


@pytest.mark.parametrize("args,fragment", [
    (("temp", "", 26, 8, 25), "unknown kind"),
    (("drop", "", 100, 8, 25), "year"),
    (("drop", "", 26, 13, 25), "month"),
    (("drop", "", 26, 8, 0), "refday"),
    (("drop", "", 26, 8, 25, 100), "platform"),
])
def test_bad_arguments_raise_value_error(args, fragment):
    with pytest.raises(ValueError, match=fragment):
        tcrecon.decode(*args)


def test_two_threads_decoding_at_once_get_the_sequential_results():
    jobs = [(feed_text(path), kind, y, m, d, p) for _, path, kind, y, m, d, p in FEEDS[:6]]
    sequential = [tcrecon.decode(kind, text, y, m, d, p) for text, kind, y, m, d, p in jobs]
    results = {0: [], 1: []}

    def work(slot):
        for _ in range(10):
            for text, kind, y, m, d, p in jobs:
                results[slot].append(tcrecon.decode(kind, text, y, m, d, p))

    threads = [threading.Thread(target=work, args=(slot,)) for slot in results]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for slot in results:
        assert len(results[slot]) == 10 * len(jobs)
        for k, got in enumerate(results[slot]):
            want = sequential[k % len(jobs)]
            assert got.levels.tobytes() == want.levels.tobytes()
            assert got.skipped == want.skipped
            assert got.hdob.keys() == want.hdob.keys()
            for name in got.hdob:
                np.testing.assert_array_equal(got.hdob[name], want.hdob[name])
