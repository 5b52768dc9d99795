#pragma once

#include <algorithm>
#include <vector>

namespace Vantor {

/** Histories of a direct form I realisation of order N: entry k of each holds x[n-k] or y[n-k]. Sized at
    construction (allocates); processing never allocates. */
template <typename T>
class DFI
{
public:
    /** Zero histories of order + 1 values each. Allocates. */
    explicit DFI(int filterOrder)
        : order(filterOrder), inputHistory(filterOrder + 1, T(0)), outputHistory(filterOrder + 1, T(0))
    {}

    /** One sample through H(z) = (b0 + ... + bN z^-N) / (1 + a1 z^-1 + ... + aN z^-N); a[0] is never read.
        Order must equal the constructed order. Audio thread; no allocation. */
    template <int Order>
    T processSample(T x, const T* a, const T* b) noexcept
    {
        T* xh = inputHistory.data();
        T* yh = outputHistory.data();
        xh[0] = x;
        yh[0] = b[0] * xh[0];
        for (int i = 1; i <= Order; ++i)
            yh[0] = (b[i] * xh[i] - yh[i] * a[i]) + yh[0];
        for (int k = Order; k >= 1; --k) {
            xh[k] = xh[k - 1];
            yh[k] = yh[k - 1];
        }
        return yh[0];
    }

    /** Zero-fills both histories. Audio thread; no allocation. */
    void reset() noexcept
    {
        std::fill(inputHistory.begin(), inputHistory.end(), T(0));
        std::fill(outputHistory.begin(), outputHistory.end(), T(0));
    }

    int order;
    std::vector<T> inputHistory;
    std::vector<T> outputHistory;
};

} // namespace Vantor
