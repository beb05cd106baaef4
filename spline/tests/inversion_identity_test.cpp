// The column-sweep inversion against the plain scalar elimination it
// replaced: every output must agree to the bit on matrices of the kinds
// the analysis meets (banded, nearly singular entries flushed to zero),
// dense ones, and small-integer ones full of ties between pivot candidates.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "inversion_lanes.hpp"
#include "test_support.hpp"

namespace spline::test {
namespace {

// The scalar elimination, kept verbatim in its arithmetic: pivot search as
// a separate scan, row exchange across all columns, then the column-by-
// column update with zero multipliers skipped.
void reference_invmtx(const std::vector<double>& A, int NA, std::vector<double>& V, int NV, int N,
                      double& DET, std::vector<int>& IW, int& IER) {
  const double flush = static_cast<double>(1.0e-18f);
  const double tenth = static_cast<double>(0.1f);
  const auto v = [&V, NV](int i, int j) -> double& {
    return V[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NV)];
  };
  const auto iw = [&IW](int i) -> int& { return IW[static_cast<std::size_t>(i - 1)]; };
  IER = 0;
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i)
      v(i, j) = A[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(NA)];
  for (int i = 1; i <= N; ++i) iw(i) = 0;
  DET = 1.0;
  int K = 0;
  double tol = 0.0;
  for (int m = 1; m <= N; ++m) {
    int r = 0, c = 0;
    double best = 0.0;
    for (int cc = 1; cc <= N; ++cc) {
      if (iw(cc) != 0) continue;
      for (int rr = 1; rr <= N; ++rr) {
        if (iw(rr) != 0) continue;
        const double a = std::fabs(v(rr, cc));
        if (a > best) {
          best = a;
          r = rr;
          c = cc;
        }
      }
    }
    bool singular = r == 0 || !std::isfinite(v(r, c));
    double piv = 0.0;
    if (!singular) {
      iw(c) = r;
      iw(N + m) = c;
      DET = DET * v(r, c);
      while (std::fabs(DET) > 1.0) {
        DET = DET * tenth;
        ++K;
      }
      piv = v(r, c);
      if (m == 1) tol = static_cast<double>(static_cast<float>(std::fabs(piv)));
      singular = std::fabs(piv / static_cast<double>(m)) + tol == tol;
    }
    if (singular) {
      IER = 33;
      return;
    }
    v(r, c) = 1.0;
    for (int j = 1; j <= N; ++j) {
      const double t = v(r, j);
      v(r, j) = v(c, j);
      v(c, j) = t / piv;
    }
    for (int i = 1; i <= N; ++i)
      if (i != c && std::fabs(v(i, c)) < flush) v(i, c) = 0.0;
    for (int j = 1; j <= N; ++j) {
      if (j == c) continue;
      const double vcj = v(c, j);
      for (int i = 1; i <= N; ++i) {
        if (i == c) continue;
        const double f = v(i, c);
        if (f != 0.0) v(i, j) = v(i, j) - vcj * f;
      }
    }
    const double vcc = v(c, c);
    for (int i = 1; i <= N; ++i) {
      if (i == c) continue;
      v(i, c) = 0.0 - vcc * v(i, c);
    }
  }
  for (int i = 1; i <= N; ++i) {
    const int c = iw(2 * N + 1 - i);
    const int r = iw(c);
    if (r != c) {
      DET = -DET;
      for (int k = 1; k <= N; ++k) std::swap(v(k, r), v(k, c));
    }
  }
  if (K > iexmax) {
    IER = 1;
    DET = K;
  } else {
    DET = DET * static_cast<double>(power_by_squaring(10.0f, K));
  }
}

enum class Kind { Dense, Banded, SmallIntegers };

// A column-major matrix of the given order and leading dimension; the rows
// past the order hold a marker that must survive untouched.
std::vector<double> make_matrix(Kind kind, int n, int ld, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> small(-2, 2);
  std::vector<double> a(static_cast<std::size_t>(ld) * static_cast<std::size_t>(n), 12345.0);
  const auto at = [&](int i, int j) -> double& {
    return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(ld)];
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      switch (kind) {
        case Kind::Dense:
          at(i, j) = unit(gen);
          break;
        case Kind::Banded: {
          // Normal-equation shape: symmetric, seven diagonals, a few
          // entries small enough to be flushed once they become multipliers.
          if (i > j) {
            at(i, j) = at(j, i);
          } else {
            const int d = j - i;
            const double x = unit(gen);
            at(i, j) = d == 0 ? 3.0 + x : (d <= 3 ? (std::fabs(x) < 0.1 ? x * 1e-19 : x) : 0.0);
          }
          break;
        }
        case Kind::SmallIntegers:
          at(i, j) = static_cast<double>(small(gen)) + (i == j ? 3.0 : 0.0);
          break;
      }
    }
  return a;
}

struct Case {
  Kind kind;
  int order;
  int lead;  // odd leading dimensions leave the columns unaligned
};

void expect_same_as_reference(const Case& tc, unsigned seed) {
  const std::vector<double> a = make_matrix(tc.kind, tc.order, tc.lead, seed);
  std::vector<double> want(a.size(), -7.0), got(a.size(), -7.0);
  std::vector<int> iw_want(2 * static_cast<std::size_t>(tc.order), -1), iw_got = iw_want;
  double det_want = 0, det_got = 0;
  int ier_want = -1, ier_got = -1;
  reference_invmtx(a, tc.lead, want, tc.lead, tc.order, det_want, iw_want, ier_want);
  invmtx(a, tc.lead, got, tc.lead, tc.order, det_got, iw_got, ier_got);
  ASSERT_EQ(ier_got, ier_want);
  EXPECT_EQ(std::memcmp(&det_got, &det_want, sizeof det_got), 0) << det_got << " vs " << det_want;
  EXPECT_EQ(iw_got, iw_want);
  EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(double)), 0);
}

TEST(InversionIdentity, BitIdenticalToScalarElimination) {
  const Case cases[] = {
      {Kind::Dense, 10, 13},         {Kind::Dense, 100, 240},         {Kind::Dense, 240, 240},
      {Kind::Banded, 10, 10},        {Kind::Banded, 100, 101},        {Kind::Banded, 240, 240},
      {Kind::SmallIntegers, 10, 11}, {Kind::SmallIntegers, 100, 100}, {Kind::SmallIntegers, 240, 240},
  };
  // Every vector width this processor runs.
  for (const int lanes : {2, 4, 8}) {
    if (limit_inversion_lanes(lanes) != lanes) continue;
    for (const Case& tc : cases)
      for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(testing::Message() << lanes << " lanes, kind " << static_cast<int>(tc.kind) << " order "
                                        << tc.order << " seed " << seed);
        expect_same_as_reference(tc, seed);
      }
  }
  limit_inversion_lanes(0);
}

}  // namespace
}  // namespace spline::test
