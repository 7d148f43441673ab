// The packed Cholesky factorisation and solve of the optimiser's damped
// normal equations. The factor's diagonal is kept as reciprocals, so the
// substitutions multiply instead of dividing.

#include <zp2d/dialogs/optimise/lmopt.h>

#include <cmath>
#include <cstddef>

namespace {

// A pivot counts as zero when this share of it per order no longer changes
// the diagonal element it came from.
constexpr double kPivotShare = 16.0;

inline std::size_t at(int i, int j)
{
    return std::size_t(i) * std::size_t(i + 1) / 2 + std::size_t(j);
}

} // namespace

bool lmopt_cholesky(double* a, int n)
{
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            double sum = a[at(i, j)];
            for (int k = 0; k < j; ++k)
                sum -= a[at(i, k)] * a[at(j, k)];
            a[at(i, j)] = sum * a[at(j, j)];
        }
        const double diagonal = a[at(i, i)];
        double pivot = diagonal;
        for (int k = 0; k < i; ++k)
            pivot -= a[at(i, k)] * a[at(i, k)];
        if (pivot / (kPivotShare * n) + diagonal <= diagonal)
            return false;
        a[at(i, i)] = 1.0 / std::sqrt(pivot);
    }
    return true;
}

void lmopt_solve(const double* a, int n, double* b)
{
    int first = 0;
    while (first < n && b[first] == 0.0)
        ++first;
    for (int i = first; i < n; ++i) {
        double sum = b[i];
        for (int k = first; k < i; ++k)
            sum -= a[at(i, k)] * b[k];
        b[i] = sum * a[at(i, i)];
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int k = i + 1; k < n; ++k)
            sum -= a[at(k, i)] * b[k];
        b[i] = sum * a[at(i, i)];
    }
}
