#include "matrix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "records/records.hpp"
#include "state.hpp"
#include "stop.hpp"
#include "inversion_lanes.hpp"

namespace spline {
namespace {

// Values below this magnitude are flushed to zero during elimination and
// when the inverse is narrowed (the single-precision constant, widened).
constexpr double kFlushDouble = static_cast<double>(kFlush);
// The decade step of the determinant: the single-precision 0.1 widened,
// slightly above one tenth.
constexpr double kTenth = static_cast<double>(0.1f);

int order() { return pasdecc().N; }

// The four corner corrections couple the band entries past the last row
// back to the first rows; for band rows built by the analysis they are zero.
void corner_corrections(FullBand& D, int N) {
  if (N < 2) return;
  D(1, 5) += D(N, 6);
  D(2, 3) -= D(N, 6);
  D(N - 1, 5) += D(N - 1, 7);
  D(N, 3) -= D(N - 1, 7);
}

void band_copy(const BandRows& R, FullBand& D, int N) {
  for (int d = 1; d <= 4; ++d)
    for (int i = 1; i <= N; ++i) D(i, 3 + d) = R(i, d);
  for (int k = 1; k <= 3; ++k)
    for (int i = k + 1; i <= N; ++i) D(i, 4 - k) = R(i - k, k + 1);
}

// Writes the band D into S: `accumulate` adds, otherwise each row is
// cleared first.
void band_to_full(const FullBand& D, Matrix& S, bool accumulate) {
  const int N = order();
  for (int i = 1; i <= N; ++i) {
    if (!accumulate)
      for (int j = 1; j <= N; ++j) S(i, j) = 0.0f;
    const int jlo = i - 3 > 1 ? i - 3 : 1;
    const int jhi = i + 3 < N ? i + 3 : N;
    for (int j = jlo; j <= jhi; ++j) {
      if (accumulate)
        S(i, j) += D(i, j - i + 4);
      else
        S(i, j) = D(i, j - i + 4);
    }
  }
}

// C := (accumulate ? C : 0) + op(A) B, one column of C at a time.
void product_by_columns(const Matrix& A, const Matrix& B, Matrix& C, bool transpose_a,
                        bool accumulate) {
  const int N = order();
  float temp[kNdim];
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) temp[i - 1] = accumulate ? C(i, j) : 0.0f;
    for (int k = 1; k <= N; ++k) {
      const float b = B(k, j);
      for (int i = 1; i <= N; ++i) temp[i - 1] += (transpose_a ? A(k, i) : A(i, k)) * b;
    }
    for (int i = 1; i <= N; ++i) C(i, j) = temp[i - 1];
  }
}

// C := (accumulate ? C : 0) + A B, one row of C at a time.
void product_by_rows(const Matrix& A, const Matrix& B, Matrix& C, bool accumulate) {
  const int N = order();
  float temp[kNdim];
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) temp[j - 1] = accumulate ? C(i, j) : 0.0f;
    for (int k = 1; k <= N; ++k) {
      const float a = A(i, k);
      for (int j = 1; j <= N; ++j) temp[j - 1] += a * B(k, j);
    }
    for (int j = 1; j <= N; ++j) C(i, j) = temp[j - 1];
  }
}


// ---- Gauss-Jordan inversion with complete pivoting ----------------------
//
// The inverse is built in place in V, column-major. Every step picks the
// largest remaining entry as pivot, brings its row to the pivot column's
// index and eliminates that column from every other row. Because the pivot
// row always lands at the pivot column's index, an index once used is used
// as a row and as a column alike: one flag per index serves both.
//
// The elimination walks the matrix one column at a time, which is the
// memory order, and does everything that column needs in that one visit:
// the row exchange and scaling, the update, and the search for the next
// step's pivot among its unused entries. The arithmetic of every element
// is that of the textbook sweep, operation for operation, so the results
// are the same to the last bit; only the visiting order of independent
// elements differs.

// The element loops are written once for a vector width W (doubles per
// register) and built for the widths of the processor generations: two
// (every x86-64), four (AVX2) and eight (AVX-512), chosen when the program
// runs. They use element-wise operations only, never fused multiply-adds
// or reordered sums, so every width gives the same bits.
using MaskBits = long long;
constexpr MaskBits kAllOnes = ~MaskBits{0};

template <std::size_t W>
struct Lanes {
  typedef double Vd __attribute__((vector_size(8 * W)));
  typedef MaskBits Vl __attribute__((vector_size(8 * W)));
};

// Loads a vector from unaligned memory. Vectors never pass through a
// function's signature by value: the elements' layout in registers would
// then depend on the build's instruction set.
template <typename V, typename T>
[[gnu::always_inline]] inline void load_vector(V& x, const T* p) {
  __builtin_memcpy(&x, p, sizeof x);
}

// col(i) := col(i) - s * mult(i) for i in [lo, hi), all multipliers there
// being non-zero.
template <std::size_t W>
[[gnu::always_inline]] inline void update_run(double* col, const double* mult, double s, std::size_t lo,
                                              std::size_t hi) {
  using Vd = typename Lanes<W>::Vd;
  Vd s_w;
  for (std::size_t k = 0; k < W; ++k) s_w[k] = s;
  std::size_t i = lo;
  for (; i + W <= hi; i += W) {
    Vd x, f;
    load_vector(x, col + i);
    load_vector(f, mult + i);
    const Vd y = x - s_w * f;
    __builtin_memcpy(col + i, &y, sizeof y);
  }
  for (; i < hi; ++i) col[i] = col[i] - s * mult[i];
}

// The same over [lo, hi) where some multipliers are zero: those rows keep
// their value.
template <std::size_t W>
[[gnu::always_inline]] inline void update_where_nonzero(double* col, const double* mult, double s,
                                                        std::size_t lo, std::size_t hi) {
  using Vd = typename Lanes<W>::Vd;
  using Vl = typename Lanes<W>::Vl;
  Vd s_w;
  for (std::size_t k = 0; k < W; ++k) s_w[k] = s;
  std::size_t i = lo;
  for (; i + W <= hi; i += W) {
    Vd x, f;
    load_vector(x, col + i);
    load_vector(f, mult + i);
    const Vl keep = reinterpret_cast<Vl>(f == 0.0);
    const Vl y = (reinterpret_cast<Vl>(x - s_w * f) & ~keep) | (reinterpret_cast<Vl>(x) & keep);
    __builtin_memcpy(col + i, &y, sizeof y);
  }
  for (; i < hi; ++i)
    if (mult[i] != 0.0) col[i] = col[i] - s * mult[i];
}

// Largest magnitude among the rows of [lo, hi) whose flag is set (0 if
// none). A NaN never compares greater, so it is never chosen.
template <std::size_t W>
[[gnu::always_inline]] inline double flagged_max(const double* col, const MaskBits* flags, std::size_t lo,
                                                 std::size_t hi) {
  using Vd = typename Lanes<W>::Vd;
  using Vl = typename Lanes<W>::Vl;
  Vd best_w = {};
  std::size_t i = lo;
  for (; i + W <= hi; i += W) {
    Vl x, flag;
    load_vector(x, col + i);
    load_vector(flag, flags + i);
    const Vl bits = x & flag & 0x7fffffffffffffffLL;
    const Vd a = reinterpret_cast<Vd>(bits);
    const Vl greater = reinterpret_cast<Vl>(a > best_w);
    best_w = reinterpret_cast<Vd>((bits & greater) | (reinterpret_cast<Vl>(best_w) & ~greater));
  }
  double best = 0.0;
  for (std::size_t k = 0; k < W; ++k)
    if (best_w[k] > best) best = best_w[k];
  for (; i < hi; ++i)
    if (flags[i] != 0 && std::fabs(col[i]) > best) best = std::fabs(col[i]);
  return best;
}

struct Elimination {
  double* v;          // the matrix being inverted in place
  std::size_t ld;     // its leading dimension
  std::size_t n;      // its order
  int* iw;            // work array: pivot rows + 1 by column, then pivot columns by step
  MaskBits* unused;   // all ones for each index (row and column) not yet used
  std::size_t lo = 0;  // the unused indices all lie in [lo, hi)
  std::size_t hi = 0;
  double* column(std::size_t j) const { return v + j * ld; }
  double& at(std::size_t i, std::size_t j) const { return v[i + j * ld]; }
  // Marks index k used and narrows [lo, hi) to the unused ones.
  void use(std::size_t k) {
    unused[k] = 0;
    while (lo < hi && unused[lo] == 0) ++lo;
    while (hi > lo && unused[hi - 1] == 0) --hi;
  }
};

struct Pivot {
  std::size_t row = 0;
  std::size_t col = 0;
  double magnitude = 0.0;  // 0: no candidate above zero
  bool found() const { return magnitude > 0.0; }
};

// The rows with a non-zero multiplier, the pivot row excepted, as runs of
// consecutive rows; when they break into more runs than are worth walking
// one by one, the whole span is updated with a per-row test instead.
struct MultiplierRows {
  static constexpr std::size_t kMaxRuns = 16;
  std::size_t lo[kMaxRuns];
  std::size_t hi[kMaxRuns];
  std::size_t runs = 0;
  bool scattered = false;  // more than kMaxRuns: update [span_lo, span_hi)
  std::size_t span_lo = 0;
  std::size_t span_hi = 0;
};

void copy_matrix(const double* a, std::size_t lda, const Elimination& e) {
  for (std::size_t j = 0; j < e.n; ++j) std::copy_n(a + j * lda, e.n, e.column(j));
}

// The column's first unused row holding the given magnitude: with the
// columns taken in order, this is the first maximum in column-then-row
// order, the entry a plain scan with a strict comparison would pick.
std::size_t first_row_with(const double* col, double magnitude, const Elimination& e) {
  std::size_t i = e.lo;
  while (e.unused[i] == 0 || std::fabs(col[i]) != magnitude) ++i;
  return i;
}

// Offers one column's unused maximum to the running pivot choice.
void offer_column(Pivot& p, std::size_t j, double column_max) {
  if (column_max > p.magnitude) {
    p.magnitude = column_max;
    p.col = j;
  }
}

Pivot search_all_columns(const Elimination& e) {
  Pivot p;
  for (std::size_t j = e.lo; j < e.hi; ++j)
    if (e.unused[j] != 0) offer_column(p, j, flagged_max<2>(e.column(j), e.unused, e.lo, e.hi));
  if (p.found()) p.row = first_row_with(e.column(p.col), p.magnitude, e);
  return p;
}

// The determinant is kept below 1 in magnitude; K counts the decades.
void scale_determinant(double& det, int& K, double piv) {
  det = det * piv;
  while (std::fabs(det) > 1.0) {
    det = det * kTenth;
    ++K;
  }
}

// Row exchange and pivot scaling, restricted to one column.
void exchange_and_scale(double* col, std::size_t r, std::size_t c, double piv) {
  const double t = col[r];
  col[r] = col[c];
  col[c] = t / piv;
}

// The pivot column becomes the multipliers: entries below the flush
// threshold are zeroed (the pivot row excepted), and the rows that will be
// updated are collected.
MultiplierRows flush_multipliers(double* mult, std::size_t c, std::size_t n) {
  MultiplierRows rows;
  bool in_run = false;
  std::size_t first = n, last = 0;
  for (std::size_t i = 0; i < n; ++i) {
    bool nonzero = false;
    if (i != c) {
      if (std::fabs(mult[i]) < kFlushDouble) mult[i] = 0.0;
      nonzero = mult[i] != 0.0;
    }
    if (nonzero) {
      if (first == n) first = i;
      last = i + 1;
      if (!in_run) {
        if (rows.runs == MultiplierRows::kMaxRuns) rows.scattered = true;
        else rows.lo[rows.runs++] = i;
      }
      in_run = true;
    } else {
      if (in_run && !rows.scattered) rows.hi[rows.runs - 1] = i;
      in_run = false;
    }
  }
  if (in_run && !rows.scattered) rows.hi[rows.runs - 1] = n;
  if (rows.scattered) {
    rows.span_lo = first;
    rows.span_hi = last;
  }
  return rows;
}

// One elimination step with the pivot p (its index already marked used):
// returns the pivot of the next step.
template <std::size_t W>
[[gnu::always_inline]] inline Pivot eliminate_step(const Elimination& e, const Pivot& p, double piv) {
  const std::size_t r = p.row;
  const std::size_t c = p.col;
  double* const mult = e.column(c);
  // The pivot column is exchanged and scaled like every column, then
  // holds the multipliers while the other columns are updated.
  mult[r] = 1.0;
  exchange_and_scale(mult, r, c, piv);
  const MultiplierRows rows = flush_multipliers(mult, c, e.n);

  Pivot next;
  for (std::size_t j = 0; j < e.n; ++j) {
    if (j == c) continue;
    double* const col = e.column(j);
    exchange_and_scale(col, r, c, piv);
    const double s = col[c];
    if (rows.scattered) {
      update_where_nonzero<W>(col, mult, s, rows.span_lo, rows.span_hi);
      col[c] = s;  // the pivot row is not updated
    } else {
      for (std::size_t k = 0; k < rows.runs; ++k) update_run<W>(col, mult, s, rows.lo[k], rows.hi[k]);
    }
    if (e.unused[j] != 0) offer_column(next, j, flagged_max<W>(col, e.unused, e.lo, e.hi));
  }
  // The pivot column itself comes last: its old entries count as zero.
  const double vcc = mult[c];
  for (std::size_t i = 0; i < e.n; ++i)
    if (i != c) mult[i] = 0.0 - vcc * mult[i];

  if (next.found()) next.row = first_row_with(e.column(next.col), next.magnitude, e);
  return next;
}

using StepFunction = Pivot (*)(const Elimination&, const Pivot&, double);

Pivot step_sse2(const Elimination& e, const Pivot& p, double piv) { return eliminate_step<2>(e, p, piv); }
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) Pivot step_avx2(const Elimination& e, const Pivot& p, double piv) {
  return eliminate_step<4>(e, p, piv);
}
__attribute__((target("avx512f"))) Pivot step_avx512(const Elimination& e, const Pivot& p, double piv) {
  return eliminate_step<8>(e, p, piv);
}
#endif

// The widest elimination step this processor runs, at most `lanes` wide.
StepFunction step_for(int lanes) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (lanes >= 8 && __builtin_cpu_supports("avx512f")) return step_avx512;
  if (lanes >= 4 && __builtin_cpu_supports("avx2")) return step_avx2;
#endif
  (void)lanes;
  return step_sse2;
}

StepFunction& chosen_step() {
  static StepFunction step = step_for(8);
  return step;
}

// Undo the row exchanges as column exchanges, in reverse order; each
// exchange flips the sign of the determinant.
void restore_order(const Elimination& e, double& det) {
  for (std::size_t k = e.n; k-- > 0;) {
    const std::size_t c = static_cast<std::size_t>(e.iw[e.n + k] - 1);
    const std::size_t r = static_cast<std::size_t>(e.iw[c] - 1);
    if (r != c) {
      det = -det;
      std::swap_ranges(e.column(r), e.column(r) + e.n, e.column(c));
    }
  }
}

}  // namespace

int limit_inversion_lanes(int lanes) {
  const StepFunction step = step_for(lanes > 0 ? lanes : 8);
  chosen_step() = step;
  return step == step_sse2 ? 2 : (step == step_for(4) ? 4 : 8);
}

void pasdexx(int N) {
  // Checked before it is stored: an order above the tables must never
  // become the working order.
  if (N > kNdim) {
    grievous("PASDEXX", "('0 === PASDEXX FOUND NXX .GT. NDIM ===',3X,2I6)", {N, kNdim});
  }
  pasdecc() = Pasdecc{N, N - 1, N - 2, N - 3};
}

void anrtod(const BandRows& R, FullBand& D) {
  const int N = order();
  band_copy(R, D, N);
  corner_corrections(D, N);
}

void anrtpd(const BandRows& R, FullBand& D) {
  const int N = order();
  band_copy(R, D, N);
  if (N >= 2) {
    D(N, 6) = -D(N, 6);
    D(N - 1, 7) = -D(N - 1, 7);
  }
  corner_corrections(D, N);
}

void anrtpr0(const BandRows& R, BandRows& R2) {
  const int N = order();
  for (int d = 1; d <= 4; ++d)
    for (int i = 1; i <= N; ++i) R2(i, d) = R(i, d);
  if (N >= 2) {
    R2(N, 3) = -R2(N, 3);
    R2(N - 1, 4) = -R2(N - 1, 4);
  }
}

void clranr(BandRows& R) {
  const int N = order();
  for (int d = 1; d <= 4; ++d)
    for (int i = 1; i <= N; ++i) R(i, d) = 0.0f;
}

void anrtosa(const BandRows& R, Matrix& S) {
  FullBand& D = little().DBAND;
  anrtod(R, D);
  band_to_full(D, S, true);
}

void anrtos0(const BandRows& R, Matrix& S) {
  FullBand& D = little().DBAND;
  anrtod(R, D);
  band_to_full(D, S, false);
}

void anrtpsa(const BandRows& R, Matrix& S) {
  FullBand& D = little().DBAND;
  anrtpd(R, D);
  band_to_full(D, S, true);
}

void anrtps0(const BandRows& R, Matrix& S) {
  FullBand& D = little().DBAND;
  anrtpd(R, D);
  band_to_full(D, S, false);
}

void anrxnsa(const BandRows& R, const Matrix& X, Matrix& Y) {
  Matrix& W = little().SWORK;
  anrtos0(R, W);
  ansxnsa(W, X, Y);
}

void anrxns0(const BandRows& R, const Matrix& X, Matrix& Y) {
  Matrix& W = little().SWORK;
  anrtos0(R, W);
  ansxns0(W, X, Y);
}

void ansxnsa(const Matrix& A, const Matrix& B, Matrix& C) { product_by_columns(A, B, C, false, true); }
void ansxns0(const Matrix& A, const Matrix& B, Matrix& C) { product_by_columns(A, B, C, false, false); }
void antxnsa(const Matrix& A, const Matrix& B, Matrix& C) { product_by_columns(A, B, C, true, true); }
void antxns0(const Matrix& A, const Matrix& B, Matrix& C) { product_by_columns(A, B, C, true, false); }
void ansaxns(const Matrix& A, const Matrix& B, Matrix& C) { product_by_rows(A, B, C, true); }
void ans0xns(const Matrix& A, const Matrix& B, Matrix& C) { product_by_rows(A, B, C, false); }

void anstosa(const Matrix& A, Matrix& B) {
  const int N = order();
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) B(i, j) += A(i, j);
}

void anstos0(const Matrix& A, Matrix& B) {
  const int N = order();
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) B(i, j) = A(i, j);
}

void anstps0(const Matrix& A, Matrix& B) {
  const int N = order();
  if (&A == &B) {  // in place: exchange across the diagonal once
    for (int j = 2; j <= N; ++j)
      for (int i = 1; i < j; ++i) {
        const float t = B(i, j);
        B(i, j) = B(j, i);
        B(j, i) = t;
      }
    return;
  }
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) B(i, j) = A(j, i);
}

void clrans(Matrix& S) {
  const int N = order();
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) S(i, j) = 0.0f;
}

int ierinv(int N, int NA, int NV) {
  int code = 0;
  rec::FixedText<24> text;
  if (N < 1) {
    code = 34;
    text = " N .LT. 1 IN INVMTX     ";
  } else if (NA < N) {
    code = 35;
    text = "NA .LT. N IN INVMTX     ";
  } else if (NV < N) {
    code = 36;
    text = " NV .LT. N IN INVMTX    ";
  }
  if (code != 0) rec::write(rec::kStdout, "('0 ....  ERROR IN IERINV NO. ',I3,4X,A24)", {code, text});
  return code;
}

void invmtx(std::span<const double> A, int NA, std::span<double> V, int NV, int N, double& DET,
            std::span<int> IW, int& IER) {
  IER = ierinv(N, NA, NV);
  if (IER != 0) return;
  // The spans must hold the N columns their leading dimensions describe.
  const auto needed = [N](int lead) {
    return static_cast<std::size_t>(lead) * static_cast<std::size_t>(N - 1) + static_cast<std::size_t>(N);
  };
  if (A.size() < needed(NA)) {
    IER = ierinv(N, N - 1, NV);
    return;
  }
  if (V.size() < needed(NV) || IW.size() < 2 * static_cast<std::size_t>(N)) {
    IER = ierinv(N, NA, N - 1);
    return;
  }

  // The flags of unused indices; on the stack up to the package's order.
  std::array<MaskBits, kNdim> local_flags;
  std::vector<MaskBits> wide_flags;
  MaskBits* flags = local_flags.data();
  if (N > kNdim) {
    wide_flags.resize(static_cast<std::size_t>(N));
    flags = wide_flags.data();
  }
  Elimination e{V.data(), static_cast<std::size_t>(NV), static_cast<std::size_t>(N), IW.data(), flags};
  copy_matrix(A.data(), static_cast<std::size_t>(NA), e);
  std::fill_n(e.iw, e.n, 0);
  std::fill_n(e.unused, e.n, kAllOnes);
  e.hi = e.n;
  DET = 1.0;
  int K = 0;
  double tol = 0.0;

  const StepFunction eliminate = chosen_step();
  Pivot next = search_all_columns(e);
  for (int m = 1; m <= N; ++m) {
    const Pivot p = next;
    // An infinite entry would be chosen as the pivot, but no inverse can be
    // formed from it (and the decade scaling of the determinant below would
    // never end): it counts as singular, as NaN entries already do by never
    // being chosen.
    bool singular = !p.found() || !std::isfinite(e.at(p.row, p.col));
    double piv = 0.0;
    if (!singular) {
      e.iw[p.col] = static_cast<int>(p.row) + 1;
      e.iw[e.n + static_cast<std::size_t>(m - 1)] = static_cast<int>(p.col) + 1;
      e.use(p.col);
      piv = e.at(p.row, p.col);
      scale_determinant(DET, K, piv);
      if (m == 1) tol = static_cast<double>(static_cast<float>(std::fabs(piv)));
      singular = std::fabs(piv / static_cast<double>(m)) + tol == tol;
    }
    if (singular) {
      IER = 33;
      const rec::FixedText<34> text("MATRIX SINGULAR IN INVMTX");
      rec::write(6, "('0  ....  ERROR NO. ',I4,' IN INVMTX',4X,A34)", {IER, text});
      return;
    }
    next = eliminate(e, p, piv);
  }

  restore_order(e, DET);

  if (K > iexmax) {
    IER = 1;
    DET = K;
  } else {
    DET = DET * static_cast<double>(power_by_squaring(10.0f, K));
  }
}

void aneginv(const Matrix& S, Matrix& SI) {
  const int N = order();
  InversionState& st = inversion_state();
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) st.bsd(i, j) = static_cast<double>(S(i, j));
  double DET = 0.0;
  int IER = 0;
  invmtx(std::span<const double>(st.bsd.v), kNdim, std::span<double>(st.csd.v), kNdim, N, DET,
         std::span<int>(little().IW), IER);
  if (IER > 1) {
    grievous("ANEGINV", "('0 === ANEGINV/INVMTX FOUND BS TO BE SINGULAR.   IER=',I2,3X,D12.3)", {IER, DET});
  }
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      const double c = st.csd(i, j);
      SI(i, j) = std::fabs(c) < kFlushDouble ? 0.0f : static_cast<float>(c);
    }
}

// x^k for k >= 0 by repeated squaring in single precision.
float power_by_squaring(float x, int k) {
  float result = 1.0f;
  while (k > 0) {
    if (k & 1) result *= x;
    k >>= 1;
    if (k > 0) x *= x;
  }
  return result;
}

}  // namespace spline
