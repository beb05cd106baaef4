"""No failure ends the interpreter: the libraries' stops and the record
layer's failure report become exceptions with the program's message, and
the next call works."""
import os

import numpy as np
import pytest

import tcrecon
from conftest import FEEDS, feed_text, run_recondecode

DROP = FEEDS[0]
DROP_TEXT = feed_text(DROP[1])
# A '/' in the day of the first part-A identification cannot be read as a
# number: the record layer's failure path, which once ended recondecode with
# an abnormal end. The message is skipped with the report as its reason.
ABORTING = DROP_TEXT.replace("XXAA  51007", "XXAA  /1007", 1)


def good_drop():
    return tcrecon.decode("drop", DROP_TEXT, *DROP[3:])


def test_aborting_message_is_skipped_with_the_report_and_the_rest_kept(tmp_path):
    whole = good_drop()
    _, stderr, status = run_recondecode("drop", ABORTING, *DROP[3:], tmp_path)
    got = tcrecon.decode("drop", ABORTING, *DROP[3:])
    assert status == 1 and len(got.skipped) == 1
    s = got.skipped[0]
    assert stderr == f"recondecode: skipped line {s.line}: {s.heading}: {s.reason}\n"
    assert "read unexpected character" in s.reason and s.heading.startswith("XXAA  /1007")
    # The other two soundings come through whole.
    assert 0 < len(got.levels) < len(whole.levels)
    assert got.levels.tobytes() == whole.levels[-len(got.levels):].tobytes()
    with pytest.raises(ValueError, match="read unexpected character"):
        tcrecon.decode("drop", ABORTING, *DROP[3:], strict=True)
    assert good_drop().levels.tobytes() == whole.levels.tobytes()


def test_standard_error_is_given_back_after_a_failure(capfd):
    tcrecon.decode("drop", ABORTING, *DROP[3:])
    with pytest.raises(ValueError):
        tcrecon.spline_filter(np.arange(10.0), np.ones(10), 3.0, nodes=(20.0, 30.0, 6))
    os.write(2, b"still here\n")
    assert "still here" in capfd.readouterr().err


X = np.arange(121.0)
V = np.sin(X / 10.0)


@pytest.mark.parametrize("call,error,fragment", [
    (lambda: tcrecon.spline_filter(np.arange(3601.0), np.ones(3601), 100.0, nodes=(0.0, 3600.0, 201)),
     ValueError, "LDX EXCEEDS LDXDIM"),
    (lambda: tcrecon.spline_filter(X, V, 10.0, left="sideways"), ValueError, "unknown boundary condition"),
    (lambda: tcrecon.spline_filter(X, V, 10.0, right="wave:-3"), ValueError, "positive"),
    (lambda: tcrecon.spline_filter(X, V, 10.0, nodes=(0.0, 120.0, 240)), ValueError, "IMPROPER RATIO"),
    (lambda: tcrecon.spline_filter(X, V, 10.0, nodes=(200.0, 300.0, 21)), ValueError, "NO ACCEPTED DATA POINTS"),
    (lambda: tcrecon.spline_filter(X, V, 500.0), ValueError, "FILTER WAVELENGTH IS TOO LARGE"),
    (lambda: tcrecon.spline_filter(X[:1], V[:1], 10.0, nodes=(0.0, 50.0, 11)), ValueError, "fewer than two"),
    (lambda: tcrecon.spline_filter(X, V[:5], 10.0), ValueError, "shape"),
    (lambda: tcrecon.stmrel(990825, 990825, 1200, 25.0, 65.0, [990825] * 2, [600, 1800], [20, 22], [60, 63],
                            990825, 1900), ValueError, "BAD REFERENCE TIME IN STMREL"),
    (lambda: tcrecon.gap([1.0, -999.0] * 102, -999.0), ValueError, "TOO MANY GAPS"),
], ids=["too-many-observations", "bad-boundary-name", "bad-boundary-length", "ratio", "no-point-inside",
        "filter-longer-than-data", "one-observation", "values-shape", "stmrel-reference", "gap-too-many"])
def test_refusals_and_stops_raise_and_the_next_call_works(call, error, fragment):
    with pytest.raises(error, match=fragment):
        call()
    f = tcrecon.spline_filter(X, 20.0 + V, 10.0)
    assert np.all(np.isfinite(f.value))
    assert len(good_drop().levels) > 0
