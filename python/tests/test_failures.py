"""No failure ends the interpreter: the libraries' stops and the record
layer's failure report become exceptions with the program's message, and
the next call works."""
import os

import numpy as np
import pytest

import tcrecon
from conftest import FEEDS, feed_text, run_recondecode

DROP = FEEDS[0]
# A '/' in the day of the part-A identification cannot be read as a number:
# recondecode ends there with the failure report and an abnormal end.
ABORTING = feed_text(DROP[0]).replace("XXAA  51007", "XXAA  /1007", 1)


def good_drop():
    return tcrecon.decode("drop", feed_text(DROP[0]), *DROP[2:])


def test_aborting_message_raises_runtime_error_with_the_report(tmp_path):
    expected = good_drop().levels
    _, stderr, status = run_recondecode("drop", ABORTING, *DROP[2:], tmp_path)
    assert status < 0 or status == 134  # abort
    with pytest.raises(RuntimeError) as err:
        tcrecon.decode("drop", ABORTING, *DROP[2:])
    assert str(err.value) == stderr.rstrip("\n")
    assert "read unexpected character" in str(err.value)
    assert good_drop().levels.tobytes() == expected.tobytes()


def test_standard_error_is_given_back_after_a_failure(capfd):
    with pytest.raises(RuntimeError):
        tcrecon.decode("drop", ABORTING, *DROP[2:])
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
