#pragma once

#include <cmath>
#include <utility>

namespace Vantor::detail {

/** Solves the 4x4 system a x = b in place by Gaussian elimination with partial pivoting; b receives x.

    a is destroyed. A singular matrix gives non-finite entries in b, which the Newton solvers treat as a failed step.
    Allocation-free; safe on the audio thread.
*/
inline void solveLinear4(double (&a)[4][4], double (&b)[4]) noexcept
{
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        if (pivot != column) {
            for (int k = 0; k < 4; ++k)
                std::swap(a[column][k], a[pivot][k]);
            std::swap(b[column], b[pivot]);
        }
        const double inversePivot = 1.0 / a[column][column];
        for (int row = column + 1; row < 4; ++row) {
            const double factor = a[row][column] * inversePivot;
            if (factor == 0.0)
                continue;
            for (int k = column + 1; k < 4; ++k)
                a[row][k] -= factor * a[column][k];
            b[row] -= factor * b[column];
        }
    }
    for (int row = 3; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < 4; ++k)
            sum -= a[row][k] * b[k];
        b[row] = sum / a[row][row];
    }
}

} // namespace Vantor::detail
