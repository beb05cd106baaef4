// The analysis driver's own steps: storing the observations (xdatz) and
// solving the normal equations (splargo) for vicspl, and the date split of
// the package.
#pragma once

#include <span>

#include "spline/spline.hpp"

namespace spline {

// Stores the valid observations (no missing position or value) in sp2dtpt
// and DV with the component means removed. IERR = 1 with a record for
// KDAT outside 1..2, NXPDIM < NXP (or arrays shorter than NXP / NXPDIM x
// KDAT), more than 3600 valid observations; silently for fewer than 2.
// YNB and YNT are not read.
void xdatz(int KDAT, int NXP, int NXPDIM, std::span<const float> positions,
           std::span<const float> weights, std::span<const float> values, float YNB, float YNT,
           Table2<float, kKdtDim, kLdxDim>& DV, int& IERR);

// Solves the normal equations of the stored points: splimac, pasdexx(NX),
// clrade, caldmm.
void splargo();

void xprakmn(const Coeffs& A, int K1, int K2);  // no effect

// Splits a date yymmdd and a clock time hhmm (both reals) into year, month,
// day and decimal hours.
void xtimesp(float DATE, float TIME, int& IY, int& IM, int& ID, float& HOURS);

}  // namespace spline
