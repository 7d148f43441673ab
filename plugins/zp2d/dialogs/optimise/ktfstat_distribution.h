#pragma once
// Random values and curve values of a process input's distribution, and the
// rule that keeps an exponential distribution's mean equal to its spread.
// The Monte Carlo yield analysis, the distribution curves and the fitted
// statistics curves share these; randomness comes from the runtime library's
// one process-wide generator (`rand`), which only the yield analysis seeds.

#include <zp2d/qtzpktf/ktftechnology.h>

// One uniform value (r mod 10000) / 10000 from the next `rand` value r:
// 0, 0.0001, ..., 0.9999, never 1. Every production-mode draw has this form.
double ktfstat_uniform();

// The next standard normal deviate, truncated to [-3, 3] by discarding.
// A pair is drawn at a time; its second value is offered first, the first
// is kept as the spare for the next call (process-wide, survives batches).
double ktfstat_gaussrand();

// The next unit exponential deviate, between 0.0001 and 9.2103.
double ktfstat_exprand();

// A new array (array new; the caller deletes it with delete[]) of n values
// drawn from d in index order, one deviate per value. Kind 0 and n <= 0 draw
// nothing; an unknown kind, or a log-normal without a positive mean, leaves
// zeros and a line on standard error.
double* ktfstat_getdistribution(const KTFDistribution& d, int n);

// The density of the distribution {kind, mean, sdev} at x: 0 outside the
// distribution's support, and 0 when sdev is 0 (no finite density). The
// spread is |sdev|; a negative exponential scale mirrors the curve to x <= 0.
double ktfstat_evalfit(int kind, double x, double mean, double sdev);

// An exponential record whose mean differs from its sdev (also when either
// is not a number) gets mean = sdev, with "ktfstat: mean!=sdev for
// exponential" on standard error. Other kinds are left alone.
void ktfstat_checkexponential(KTFDistribution& d);

// Forgets a held spare deviate, so that a batch after srand(seed) repeats
// exactly; for tests and developer tools.
void ktfstat_resetgauss();
