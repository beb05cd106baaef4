"""The numeric utilities over arrays: the values of the library's own tests,
shapes and broadcasting, NaN in giving NaN out."""
import math

import numpy as np
import pytest

import tcrecon

M = -999.0

# (function, arguments, expected), from the library's unit tests; exact
# where those are exact, else to their tolerance.
EXACT = [
    (tcrecon.hmsts, (123456.0,), 45296.0),
    (tcrecon.sthms, (86399.0,), 235959.0),
    (tcrecon.wscomp, (-3.0, -4.0), 5.0),
    (tcrecon.wscomp, (M, 4.0), M),
    (tcrecon.wdcomp, (0.0, -10.0), 0.0),
    (tcrecon.ucmp, (-1.0, 10.0), M),
    (tcrecon.polate2, (3.0, 1.0, 30.0, 10.0, 2.5), 25.0),
    (tcrecon.polate2, (1.0, 3.0, 10.0, 30.0, 4.0), M),
    (tcrecon.relhu, (10.0, 12.0, 1000.0), M),
    (tcrecon.rhice, (12.0, 1000.0, 80.0), 80.0),
    (tcrecon.dewpt, (20.0, 101.0), M),
    (tcrecon.hydroz, (850.0, 15.0, 10.0, 1500.0, 850.0, 15.0, 10.0, 1), 1500.0),
    (tcrecon.troplapsp, (M,), M),
]

NEAR = [
    (tcrecon.qsatw, (373.16, 2.0 * 1013.246), 0.62197, 1e-6),
    (tcrecon.relhu, (20.0, 10.0, 1000.0), 52.0, 1.0),
    (tcrecon.rhice, (-10.0, 1000.0, 100.0), 110.2, 0.3),
    (tcrecon.wlapr, (20.0, 1000.0), 0.037, 0.0015),
    (tcrecon.ucmp, (45.0, 2.0), -1.41421356, 1e-3),
    (tcrecon.vcmp, (180.0, 5.0), 5.0, 1e-3),
    (tcrecon.troplapsp, (475.0,), 0.101, 1e-6),
    (tcrecon.troplapsz, (925.0,), -0.006315, 1e-6),
]


@pytest.mark.parametrize("fn,args,want", EXACT, ids=[f"{e[0].__name__}{e[1]}" for e in EXACT])
def test_values_of_the_library_tests_exact(fn, args, want):
    assert fn(*args) == want


@pytest.mark.parametrize("fn,args,want,tol", NEAR, ids=[f"{e[0].__name__}{e[1]}" for e in NEAR])
def test_values_of_the_library_tests_near(fn, args, want, tol):
    assert abs(fn(*args) - want) <= tol


def test_time_splits_and_differences():
    year, month, day, hours = tcrecon.xtrtime([990825.0, 1231.0, 960229.0], [1345.0, 2359.0, 30.0])
    np.testing.assert_array_equal(year, [99, 0, 96])
    np.testing.assert_array_equal(month, [8, 12, 2])
    np.testing.assert_array_equal(day, [25, 31, 29])
    np.testing.assert_array_equal(hours, np.float32([13.75, 23.0 + 59.0 / 60.0, 0.5]))
    diff = tcrecon.diftime([99, 99, 96], [11, 8, 2], [30, 31, 28], [12, 18, 12],
                           [0, 99, 96], [1, 9, 3], [1, 1, 1], [0, 6, 12])
    np.testing.assert_array_equal(diff, [756, 12, 24])
    same, nxt = tcrecon.daycmpr([990825, 990831, 991231, 960228], [990825, 990901, 101, 960229])
    np.testing.assert_array_equal(same, [1, 0, 0, 0])
    np.testing.assert_array_equal(nxt, [0, 1, 0, 1])


def test_polate_table_and_index():
    up = np.arange(100.0, 1001.0, 50.0)
    yv, index = tcrecon.polate(up, up / 2, [475.0, 500.0, 50.0])
    np.testing.assert_array_equal(yv, [237.5, 250.0, M])
    np.testing.assert_array_equal(index, [9, 9, -1])
    # A missing (NaN) x breaks the bracket, as -999 does.
    yv, index = tcrecon.polate([100.0, np.nan, 300.0], [1.0, 2.0, 3.0], [200.0, 300.0])
    np.testing.assert_array_equal(yv, [M, 3.0])
    np.testing.assert_array_equal(index, [-1, 3])


def test_storm_relative_positions():
    dates, times = [990825, 990825, 990825, 990826], [600, 1200, 1800, 0]
    lats, lons = [20, 21, 22, 24], [60, 61, 63, 64]
    lat, lon = tcrecon.stmrel(990825, [990825, 990825, 990825], [1500, 1200, 600], 25.0, 65.0,
                              dates, times, lats, lons, 990825, 1800)
    np.testing.assert_array_equal(lat, [25.5, 26.0, 27.0])
    np.testing.assert_array_equal(lon, [66.0, 67.0, 68.0])


def test_gap_segments():
    segments, gaps = tcrecon.gap([1, 2, M, M, 3, M, 4, 5, 6, M], M)
    assert gaps == 2
    np.testing.assert_array_equal(segments, [[1, 2], [5, 5], [7, 9]])
    segments, gaps = tcrecon.gap([M, M], M)
    assert gaps == 0 and segments.shape == (0, 2)


def test_lopass_keeps_a_constant_and_filters_each_row():
    x = np.vstack([np.full(40, 287.5), np.sin(np.arange(40.0) * 3.0)])
    y = tcrecon.lopass(x, 0.2, 10)
    assert y.shape == x.shape and y.dtype == np.float32
    np.testing.assert_allclose(y[0], 287.5, rtol=1e-5)
    assert y[1, 0] == np.float32(x[1, 0]) and y[1, -1] == np.float32(x[1, -1])
    assert np.max(np.abs(y[1, 10:-10])) < 0.05


def test_shapes_and_broadcasting():
    assert isinstance(tcrecon.fmxr(20.0, 1000.0), float)
    t = np.array([[10.0, 20.0, 30.0], [0.0, -10.0, -20.0]])
    r = tcrecon.fmxr(t, 1000.0)
    assert r.shape == (2, 3) and r.dtype == np.float32
    assert r[0, 1] == tcrecon.fmxr(20.0, 1000.0)
    col = tcrecon.relhu(t, t[:, :1] - 5.0, [[1000.0], [850.0]])
    assert col.shape == (2, 3)
    assert tcrecon.hmsts(np.zeros((0, 4))).shape == (0, 4)
    year, month, day, hours = tcrecon.xtrtime(np.full((2, 2, 2), 990825.0), 1200.0)
    assert year.shape == (2, 2, 2) and float(hours[1, 1, 1]) == 12.0
    with pytest.raises(ValueError):
        tcrecon.fmxr(np.zeros(3), np.zeros(4))


ELEMENTWISE = [
    (tcrecon.qsatw, 2), (tcrecon.qsati, 2), (tcrecon.fmxr, 2), (tcrecon.dewpt, 2), (tcrecon.relhu, 3),
    (tcrecon.rhice, 3), (tcrecon.wlapr, 2), (tcrecon.hydroz, 7), (tcrecon.hydrop, 7), (tcrecon.ucmp, 2),
    (tcrecon.vcmp, 2), (tcrecon.wdcomp, 2), (tcrecon.wscomp, 2), (tcrecon.polate2, 5),
    (tcrecon.troplapsp, 1), (tcrecon.troplapsz, 1), (tcrecon.hmsts, 1), (tcrecon.sthms, 1),
    (tcrecon.xtrtime, 2), (tcrecon.diftime, 8), (tcrecon.daycmpr, 2),
]


@pytest.mark.parametrize("fn,arity", ELEMENTWISE, ids=[e[0].__name__ for e in ELEMENTWISE])
def test_nan_in_gives_nan_out(fn, arity):
    plain = [np.array([1.0, 2.0, 3.0])] * arity
    for k in range(arity):
        args = [a.copy() for a in plain]
        args[k][1] = np.nan
        out = fn(*args)
        for o in out if isinstance(out, tuple) else (out,):
            assert math.isnan(o[1]) and not math.isnan(o[0]), (fn.__name__, k)
    assert all(math.isnan(o) for o in (lambda r: r if isinstance(r, tuple) else (r,))(fn(*[math.nan] * arity)))


def test_nan_in_storm_relative_positions():
    lat, lon = tcrecon.stmrel(990825, [990825, np.nan], [1200, 1200], 25.0, 65.0, [990825] * 2,
                              [600, 1800], [20, 22], [60, 63], 990825, 1800)
    assert lat[0] == 26.0 and math.isnan(lat[1]) and math.isnan(lon[1])


def test_every_function_documents_itself_with_an_example():
    functions = [getattr(tcrecon, n) for n in dir(tcrecon)
                 if not n.startswith("_") and callable(getattr(tcrecon, n)) and not isinstance(getattr(tcrecon, n), type)]
    assert len(functions) > 20
    for f in functions:
        assert f.__doc__ and ">>>" in f.__doc__, f.__name__
