// The tridiagonal solver shared by the Poisson Newton solves and the bipolar
// drift-diffusion steps: one forward elimination and one back substitution,
// linear in the number of rows.

#include <misclib/poisson/p1d_internal.h>

#include <cmath>
#include <cstdlib>

int p1d_tridiag_solve(const double* A, const double* B, const double* D, const double* R, double* x, int last,
                      double a, double b, double c, double d)
{
    if (p1d_error_state)
        return 1;
    if (last < 1) {
        P1D_ERROR("Singular linear system");
        return 1;
    }
    double* e = P1D_ALLOC(last + 1, double);
    double* f = P1D_ALLOC(last + 1, double);
    if (!e || !f) {
        std::free(e);
        std::free(f);
        return 1;
    }
    // Every row is eliminated as it stands: a fixed row (a contact) keeps
    // its potential in every iteration, including the first.
    e[1] = a;
    f[1] = b;
    bool singular = false;
    for (int j = 1; j <= last - 1 && !singular; ++j) {
        const double den = D[j] - A[j] * e[j];
        if (!(std::fabs(den) > 0.0) || !std::isfinite(den)) {
            singular = true;
            break;
        }
        e[j + 1] = B[j] / den;
        f[j + 1] = (A[j] * f[j] + R[j]) / den;
    }
    const double den = 1.0 - c * e[last];
    if (!singular && (!(std::fabs(den) > 0.0) || !std::isfinite(den)))
        singular = true;
    if (!singular) {
        x[last] = (c * f[last] + d) / den;
        for (int j = last; j >= 1; --j)
            x[j - 1] = e[j] * x[j] + f[j];
    }
    std::free(e);
    std::free(f);
    if (singular) {
        // A stack with no fixed potential anywhere (insulators only, for
        // instance) has no unique solution.
        P1D_ERROR("Singular linear system");
        return 1;
    }
    return 0;
}
