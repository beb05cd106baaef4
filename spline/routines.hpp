// Every routine of the package, for its own tests, scenario driver and
// benchmarks: the front door plus the settings, matrix, normal-equation,
// evaluation and driver steps.
#pragma once

#include "driver.hpp"
#include "evaluate.hpp"
#include "matrix.hpp"
#include "normal.hpp"
#include "settings.hpp"
#include "spline/spline.hpp"
