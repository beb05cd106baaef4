"""decode through the module gives what recondecode writes, field by field."""
import threading

import numpy as np
import pytest

import tcrecon
from conftest import FEEDS, feed_text, parse_levels, run_recondecode, same_value


def as_rows(levels):
    return [{name: (v.item() if hasattr(v, "item") else v) for name, v in zip(levels.dtype.names, rec)}
            for rec in levels]


@pytest.mark.parametrize("case,kind,year,month,refday,platform", FEEDS, ids=[f[1] for f in FEEDS])
def test_module_equals_recondecode(case, kind, year, month, refday, platform, tmp_path):
    text = feed_text(case)
    stdout, _, status = run_recondecode(kind, text, year, month, refday, platform, tmp_path)
    assert status == 0
    expected = parse_levels(stdout)
    levels, skipped, fields = tcrecon.decode(kind, text, year, month, refday, platform)
    assert levels.dtype == tcrecon.LEVEL_DTYPE
    assert skipped == [] and fields == {}
    got = as_rows(levels)
    assert len(got) == len(expected) > 0
    for i, (g, e) in enumerate(zip(got, expected)):
        for name in tcrecon.LEVEL_DTYPE.names:
            assert same_value(g[name], e[name]), (i, name, g[name], e[name])


def test_missing_values_are_nan_and_markers_stay():
    levels = tcrecon.decode("drop", feed_text("drop_three_messages"), 26, 8, 25, 2).levels
    dlm = levels[levels["tag"] == "DLMW"]
    assert len(dlm) >= 1 and np.all(dlm["pressure"] == 1099.0)
    assert np.all(np.isnan(dlm["temperature"])) and np.all(np.isnan(dlm["rh"]))
    assert not np.any(levels["pressure"] == -99.0)


def test_levels_go_straight_into_a_dataframe():
    pandas = pytest.importorskip("pandas")
    levels = tcrecon.decode("recco", feed_text("recco_two_bulletins"), 26, 8, 25).levels
    frame = pandas.DataFrame(levels)
    assert list(frame.columns) == list(tcrecon.LEVEL_DTYPE.names)
    assert len(frame) == len(levels) and (frame["tag"] == "RECO").all()


def test_text_without_messages_gives_no_levels():
    levels, skipped, _ = tcrecon.decode("drop", "nothing here\n\n000\n", 26, 8, 25)
    assert levels.shape == (0,) and skipped == []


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
    jobs = [(feed_text(case), kind, year, month, refday, platform)
            for case, kind, year, month, refday, platform in FEEDS]
    sequential = [tcrecon.decode(kind, text, y, m, d, p).levels for text, kind, y, m, d, p in jobs]
    results = {0: [], 1: []}

    def work(slot):
        for _ in range(15):
            for text, kind, y, m, d, p in jobs:
                results[slot].append(tcrecon.decode(kind, text, y, m, d, p).levels)

    threads = [threading.Thread(target=work, args=(slot,)) for slot in results]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for slot in results:
        assert len(results[slot]) == 15 * len(jobs)
        for k, got in enumerate(results[slot]):
            want = sequential[k % len(jobs)]
            assert got.tobytes() == want.tobytes()
