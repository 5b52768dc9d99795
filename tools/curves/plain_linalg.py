"""The few linear-algebra steps the curve generators need, written with element-wise numpy only.

The fits are ill-conditioned on purpose (a nearly free smoothest correction), so the rounding of a BLAS or LAPACK
routine moves the written tables by far more than the last digit, and which library numpy loads differs between
machines. Element-wise operations and numpy's own summation give the same numbers everywhere, so the checked-in
tables can be compared with a freshly generated copy to rounding.
"""
import numpy as np


def matvec(M, v):
    """M v, each row summed by numpy's own summation."""
    return (M * v[np.newaxis, :]).sum(axis=1)


def matmul(A, B):
    """A B column by column."""
    return np.column_stack([matvec(A, B[:, j]) for j in range(B.shape[1])])


def gram(M):
    """M^T M."""
    return np.column_stack([(M * M[:, j][:, np.newaxis]).sum(axis=0) for j in range(M.shape[1])])


def solve(M, b):
    """M x = b by Gaussian elimination with partial pivoting (M square and regular)."""
    M = np.array(M, dtype=float)
    x = np.array(b, dtype=float)
    n = len(x)
    for k in range(n):
        p = k + int(np.argmax(np.abs(M[k:, k])))
        if p != k:
            M[[k, p]] = M[[p, k]]
            x[[k, p]] = x[[p, k]]
        factors = M[k + 1:, k] / M[k, k]
        M[k + 1:, k:] -= factors[:, np.newaxis] * M[k, k:][np.newaxis, :]
        x[k + 1:] -= factors * x[k]
    for k in range(n - 1, -1, -1):
        x[k] = (x[k] - (M[k, k + 1:] * x[k + 1:]).sum()) / M[k, k]
    return x


def solve_tridiagonal(lower, diagonal, upper, rhs):
    """The tridiagonal system with sub-diagonal lower[1:], diagonal and super-diagonal upper[:-1], by the Thomas
    algorithm (the systems here are diagonally dominant, so no pivoting is needed)."""
    n = len(diagonal)
    c = np.zeros(n)
    d = np.zeros(n)
    c[0] = upper[0] / diagonal[0]
    d[0] = rhs[0] / diagonal[0]
    for i in range(1, n):
        denominator = diagonal[i] - lower[i] * c[i - 1]
        c[i] = upper[i] / denominator if i < n - 1 else 0.0
        d[i] = (rhs[i] - lower[i] * d[i - 1]) / denominator
    x = np.zeros(n)
    x[-1] = d[-1]
    for i in range(n - 2, -1, -1):
        x[i] = d[i] - c[i] * x[i + 1]
    return x


class SymmetricBandedSolver:
    """Cholesky factorization of a symmetric positive definite banded matrix, given by its dense bands
    bands[d][i] = P[i, i + d] for d = 0 .. w, then solves with it."""

    def __init__(self, bands):
        w = len(bands) - 1
        n = len(bands[0])
        L = np.zeros((w + 1, n))  # L[d][i] = L[i, i - d]
        for i in range(n):
            for d in range(w, 0, -1):
                j = i - d
                if j < 0:
                    continue
                s = bands[d][j]
                for e in range(d + 1, w + 1):
                    if j - (e - d) >= 0:
                        s -= L[e][i] * L[e - d][j]
                L[d][i] = s / L[0][j]
            s = bands[0][i]
            for d in range(1, w + 1):
                if i - d >= 0:
                    s -= L[d][i] * L[d][i]
            L[0][i] = np.sqrt(s)
        self.L = L
        self.w = w
        self.n = n

    def solve(self, b):
        L, w, n = self.L, self.w, self.n
        z = np.array(b, dtype=float)
        for i in range(n):
            s = z[i]
            for d in range(1, w + 1):
                if i - d >= 0:
                    s -= L[d][i] * z[i - d]
            z[i] = s / L[0][i]
        for i in range(n - 1, -1, -1):
            s = z[i]
            for d in range(1, w + 1):
                if i + d < n:
                    s -= L[d][i + d] * z[i + d]
            z[i] = s / L[0][i]
        return z


def second_difference_normal_bands(n, regularisation):
    """Bands of D^T D + regularisation I, D the (n - 2) x n second-difference matrix."""
    main = np.zeros(n)
    first = np.zeros(n)
    second = np.zeros(n)
    coefficients = (1.0, -2.0, 1.0)
    for r in range(n - 2):
        for a in range(3):
            main[r + a] += coefficients[a] * coefficients[a]
            if a + 1 < 3:
                first[r + a] += coefficients[a] * coefficients[a + 1]
            if a + 2 < 3:
                second[r + a] += coefficients[a] * coefficients[a + 2]
    return [main + regularisation, first, second]
