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

    /** processSample over a block, in place allowed, with the state held in locals for the block: the output
        stores could alias the state vector, which would otherwise put a store and reload into every sample's
        recursion. The same arithmetic as processSample, term for term. Audio thread; no allocation. */
    template <int Order>
    void processBlock(const T* input, T* output, int n, const T* a, const T* b) noexcept
    {
        T s[Order];
#pragma GCC unroll 16
        for (int j = 0; j < Order; ++j)
            s[j] = state[static_cast<std::size_t>(j)];
        for (int i = 0; i < n; ++i) {
            const T x = input[i];
            const T y = b[0] * x + s[0];
#pragma GCC unroll 16
            for (int j = 0; j < Order - 1; ++j)
                s[j] = (b[j + 1] * x + s[j + 1]) - a[j + 1] * y;
            s[Order - 1] = b[Order] * x - a[Order] * y;
            output[i] = y;
        }
#pragma GCC unroll 16
        for (int j = 0; j < Order; ++j)
            state[static_cast<std::size_t>(j)] = s[j];
    }

    /** Copies the (all-zero) initial state over the state. Audio thread; no allocation. */
    void reset() noexcept
    {
        std::copy(initialState.begin(), initialState.end(), state.begin());
    }

    int order;
    std::vector<T> state;
    std::vector<T> initialState;
};

} // namespace Vantor
