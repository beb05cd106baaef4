// The order-240 inversion and one complete filtered analysis at the largest
// grid, each beside reference LAPACK's inverse (dgetrf + dgetri) of the
// same matrix in the same run; the ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "matrix.hpp"
#include "ratio.hpp"
#include "spline/spline.hpp"

#if BENCH_WITH_LAPACK
extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork,
             int* info);
}
#endif

namespace {

constexpr int kOrder = 240;

// A symmetric, diagonally dominant banded matrix of order 240, the shape of
// the analysis's normal matrix.
const spline::Matrix& banded_matrix() {
  static const auto S = [] {
    auto m = std::make_unique<spline::Matrix>();
    for (int i = 1; i <= kOrder; ++i)
      for (int j = 1; j <= kOrder; ++j) {
        const int d = std::abs(i - j);
        (*m)(i, j) = d == 0 ? 4.0f : (d <= 3 ? 1.0f / static_cast<float>(d + 1) : 0.0f);
      }
    return m;
  }();
  return *S;
}

// The same matrix widened to double, column-major with leading dimension 240.
std::vector<double> widened(const spline::Matrix& S) {
  std::vector<double> a(static_cast<std::size_t>(kOrder) * kOrder);
  for (int j = 1; j <= kOrder; ++j)
    for (int i = 1; i <= kOrder; ++i)
      a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * kOrder] = static_cast<double>(S(i, j));
  return a;
}

// A dense matrix of uniform entries: no zero multipliers to skip.
std::vector<double> dense_matrix() {
  std::mt19937_64 gen(240);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(kOrder) * kOrder);
  for (double& x : a) x = unit(gen);
  return a;
}

// 3600 observations of two waves over a 240-node grid (ratio 10).
void BM_vicspl_240_nodes_3600_obs(benchmark::State& state) {
  const int n = 3600;
  std::vector<float> y(n), w(n, 1.0f), v(n);
  for (int i = 0; i < n; ++i) {
    y[static_cast<std::size_t>(i)] = 2390.0f * static_cast<float>(i) / static_cast<float>(n - 1);
    v[static_cast<std::size_t>(i)] = std::sin(y[static_cast<std::size_t>(i)] * 0.02f) +
                                     0.3f * std::cos(y[static_cast<std::size_t>(i)] * 0.9f);
  }
  for (auto _ : state) {
    int ierr = 0;
    spline::vicspl(y, w, v, n, n, 1, 0.0f, 2390.0f, 239, 100.0f, 1, 1, 0.0f, 0.0f, ierr);
    benchmark::DoNotOptimize(spline::big().FNODE.v[0]);
  }
}
BENCHMARK(BM_vicspl_240_nodes_3600_obs)->Unit(benchmark::kMillisecond);

// The package's entry: widen, invert, narrow.
void BM_aneginv_240(benchmark::State& state) {
  spline::pasdexx(kOrder);
  const spline::Matrix& S = banded_matrix();
  auto SI = std::make_unique<spline::Matrix>();
  for (auto _ : state) {
    spline::aneginv(S, *SI);
    benchmark::DoNotOptimize((*SI)(1, 1));
  }
}
BENCHMARK(BM_aneginv_240)->Unit(benchmark::kMillisecond);

void run_invmtx(benchmark::State& state, const std::vector<double>& a) {
  std::vector<double> v(a.size());
  std::vector<int> iw(2 * kOrder);
  for (auto _ : state) {
    double det = 0;
    int ier = 0;
    spline::invmtx(a, kOrder, v, kOrder, kOrder, det, iw, ier);
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_invmtx_240(benchmark::State& state) { run_invmtx(state, widened(banded_matrix())); }
BENCHMARK(BM_invmtx_240)->Unit(benchmark::kMillisecond);

void BM_invmtx_240_dense(benchmark::State& state) { run_invmtx(state, dense_matrix()); }
BENCHMARK(BM_invmtx_240_dense)->Unit(benchmark::kMillisecond);

#if BENCH_WITH_LAPACK
// LU factorisation with partial pivoting, then the inverse from it; the
// copy of the input each time is part of the work, as it is for invmtx.
void run_lapack(benchmark::State& state, const std::vector<double>& a) {
  const int n = kOrder;
  std::vector<double> v(a.size());
  std::vector<int> ipiv(kOrder);
  int info = 0;
  int lwork = -1;
  double query = 0;
  dgetri_(&n, v.data(), &n, ipiv.data(), &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    v = a;
    dgetrf_(&n, &n, v.data(), &n, ipiv.data(), &info);
    dgetri_(&n, v.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(v.data());
  }
  if (info != 0) state.SkipWithError("LAPACK reports a singular matrix");
}

void BM_lapack_inverse_240(benchmark::State& state) { run_lapack(state, widened(banded_matrix())); }
BENCHMARK(BM_lapack_inverse_240)->Unit(benchmark::kMillisecond);

void BM_lapack_inverse_240_dense(benchmark::State& state) { run_lapack(state, dense_matrix()); }
BENCHMARK(BM_lapack_inverse_240_dense)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv,
                                {{"BM_invmtx_240", "BM_lapack_inverse_240", "<= 1.0"},
                                 {"BM_aneginv_240", "BM_lapack_inverse_240", "<= 1.0"},
                                 {"BM_invmtx_240_dense", "BM_lapack_inverse_240_dense", "(dense, no goal)"},
                                 {"BM_vicspl_240_nodes_3600_obs", "BM_lapack_inverse_240", "<= 1.5"}});
}
