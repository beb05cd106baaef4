"""spline_filter: the response the filter promises, shapes, grids and ends."""
import os
import subprocess

import numpy as np
import pytest

import tcrecon

X = np.arange(241.0) * 0.5  # a leg of 120 n mi sampled every half mile


def wave(length):
    return 20.0 + np.sin(2 * np.pi * X / length)


def interior(f, margin=20.0):
    keep = (f.position > margin) & (f.position < X[-1] - margin)
    return f.value[keep] - 20.0


@pytest.mark.parametrize("left,right", [("natural", "natural"), ("flat", "flat"), ("zero", "wave:30")])
def test_wave_above_cutoff_passes_and_below_is_removed(left, right):
    # Away from the ends the response is 1/(1 + (cutoff/L)^6): 0.99998 for a
    # wave six times the cutoff, 0.004 for one 2.5 times shorter.
    long_wave = tcrecon.spline_filter(X, wave(60.0), cutoff=10.0, left=left, right=right)
    assert abs(np.max(np.abs(interior(long_wave))) - 1.0) < 0.01
    short_wave = tcrecon.spline_filter(X, wave(4.0), cutoff=10.0, left=left, right=right)
    assert np.max(np.abs(interior(short_wave))) < 0.02


def test_straight_line_comes_back_exactly_at_nodes_and_between():
    # Natural ends keep a straight line in the analysis' span and the
    # smoothness constraint does not touch it: what remains is the rounding
    # of a single-precision solve of order 121, about 1e-5 of the line's
    # range in value and 1e-3 of its slope in derivative.
    line = 3.0 - 0.25 * X
    at = np.linspace(0.0, 120.0, 97)
    for f in (tcrecon.spline_filter(X, line, cutoff=10.0),
              tcrecon.spline_filter(X, line, cutoff=10.0, at=at)):
        np.testing.assert_allclose(f.value, 3.0 - 0.25 * f.position, rtol=0, atol=1e-5 * 30)
        np.testing.assert_allclose(f.derivative, -0.25, rtol=1e-3)


def test_grid_from_chooser_or_given():
    chosen = tcrecon.spline_filter(X, wave(60.0), cutoff=10.0)
    first, last, count = chosen.grid
    assert (first, last) == (0.0, 120.0) and len(chosen.position) == count
    np.testing.assert_allclose(np.diff(chosen.position), (last - first) / (count - 1), rtol=1e-5)
    # Observations outside a given grid take no part; the analysis says so.
    with pytest.warns(RuntimeWarning, match="REJECTED DATA POINT"):
        given = tcrecon.spline_filter(X, wave(60.0), cutoff=10.0, nodes=(10.0, 110.0, 26))
    assert given.grid == (10.0, 110.0, 26) and given.position[0] == 10.0 and len(given.position) == 26


def test_two_components_missing_values_and_positions_off_the_grid():
    u, v = 5.0 + 0.1 * X, -2.0 - 0.05 * X
    values = np.column_stack([u, v])
    values[7, 1] = np.nan  # one component missing drops the row for both
    values[9, 0] = -999.0
    at = np.array([-5.0, 0.0, 60.0, 120.0, 130.0, np.nan])
    f = tcrecon.spline_filter(X, values, cutoff=10.0, at=at)
    assert f.value.shape == (6, 2) and f.derivative.shape == (6, 2)
    off = np.array([True, False, False, False, True, True])
    assert np.all(np.isnan(f.value[off])) and np.all(np.isnan(f.derivative[off]))
    np.testing.assert_allclose(f.value[~off, 0], 5.0 + 0.1 * at[~off], atol=1e-3)
    np.testing.assert_allclose(f.value[~off, 1], -2.0 - 0.05 * at[~off], atol=1e-3)


def test_weights_zero_leaves_a_row_out():
    spiked = wave(60.0).copy()
    spiked[100] = 500.0
    weights = np.ones_like(X)
    weights[100] = 0.0
    a = tcrecon.spline_filter(X, spiked, cutoff=10.0, weights=weights)
    b = tcrecon.spline_filter(np.delete(X, 100), np.delete(spiked, 100), cutoff=10.0, nodes=a.grid)
    # The spike would move the curve by whole units; what differs is the
    # rounding of the mean, which the left-out row still enters.
    np.testing.assert_allclose(a.value, b.value, rtol=0, atol=1e-4)


def test_same_numbers_as_splinefilter(tmp_path):
    program = os.environ.get("TCRECON_SPLINEFILTER")
    if not program:
        pytest.skip("TCRECON_SPLINEFILTER names no splinefilter program")
    data = tmp_path / "leg.txt"
    data.write_text("".join(f"{x:g} {y:.5f}\n" for x, y in zip(X, wave(30.0))))
    out = subprocess.run([str(program), "--cutoff", "10", "--right", "decay:20", str(data)],
                         capture_output=True, text=True, check=True).stdout.splitlines()
    table = np.array([[float(c) for c in line.split()] for line in out[1:]])
    f = tcrecon.spline_filter(X, np.array([float(f"{y:.5f}") for y in wave(30.0)]), cutoff=10.0,
                              right="decay:20")
    np.testing.assert_allclose(f.position, table[:, 0], rtol=1e-6)
    np.testing.assert_allclose(f.value, table[:, 1], rtol=1e-6)
    np.testing.assert_allclose(f.derivative, table[:, 2], rtol=1e-6, atol=1e-9)
