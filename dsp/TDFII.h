#pragma once

#include <algorithm>
#include <vector>

namespace Vantor {

/** State of a transposed direct form II realisation of order N: N state values and an all-zero vector that reset
    copies over them. Sized at construction (allocates); processing never allocates. */
template <typename T>
class TDFII
{
public:
    /** Zero state of the given order (at least 1). Allocates. */
    explicit TDFII(int filterOrder) : order(filterOrder), state(filterOrder, T(0)), initialState(filterOrder, T(0)) {}

    /** One sample through H(z) = (b0 + ... + bN z^-N) / (1 + a1 z^-1 + ... + aN z^-N); a[0] is never read.
        Order must equal the constructed order. Audio thread; no allocation. */
    template <int Order>
    T processSample(T x, const T* a, const T* b) noexcept
    {
        T* s = state.data();
        const T y = b[0] * x + s[0];
        for (int j = 0; j < Order - 1; ++j)
            s[j] = (b[j + 1] * x + s[j + 1]) - a[j + 1] * y;
        s[Order - 1] = b[Order] * x - a[Order] * y;
        return y;
    }

    /** Copies the (all-zero) initial state over the state. Audio thread; no allocation. */
    void reset() noexcept { std::copy(initialState.begin(), initialState.end(), state.begin()); }

    int order;
    std::vector<T> state;
    std::vector<T> initialState;
};

} // namespace Vantor
