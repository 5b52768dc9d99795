/*
 * Allocates, grows and frees N scratch buffers with the C allocation functions. Going from 512 to
 * 128 elements and back to 512 changes only size, because capacity stays at 512.
 */
#include "dsp/TemporaryBufferHolder.h"

#include <cstdlib>
#include <new>

namespace Vantor {

template <typename T, int N>
TemporaryBufferHolder<T, N>::TemporaryBufferHolder(int32_t initialCapacity)
{
    const int32_t count = initialCapacity > 0 ? initialCapacity : 0;
    // calloc may return null for zero elements, which would look like a failure, so the pointers
    // stay null instead.
    if (count > 0) {
        for (int i = 0; i < N; ++i) {
            buffers[i] = static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
            if (buffers[i] == nullptr) {
                // A constructor that throws gets no destructor call, so the buffers obtained so
                // far are freed here.
                for (int j = 0; j < i; ++j)
                    std::free(buffers[j]);
                throw std::bad_alloc();
            }
        }
    }
    size = count;
    capacity = count;
}

template <typename T, int N>
TemporaryBufferHolder<T, N>::~TemporaryBufferHolder()
{
    for (T* buffer : buffers)
        std::free(buffer);
}

template <typename T, int N>
void TemporaryBufferHolder<T, N>::resize(int32_t count)
{
    if (count < 0)
        count = 0;
    if (count > capacity) {
        // Each buffer is grown in turn; a failure part-way leaves the grown ones larger than capacity, which is
        // harmless because capacity only promises a lower bound.
        for (T*& buffer : buffers) {
            // A failed realloc keeps the old block, so buffer is replaced only after the check and
            // the destructor can still free it.
            void* grown = std::realloc(buffer, static_cast<std::size_t>(count) * sizeof(T));
            if (grown == nullptr)
                throw std::bad_alloc();
            buffer = static_cast<T*>(grown);
        }
        capacity = count;
    }
    size = count;
}

template class TemporaryBufferHolder<float, 1>;
template class TemporaryBufferHolder<float, 2>;
template class TemporaryBufferHolder<float, 4>;
template class TemporaryBufferHolder<double, 1>;
template class TemporaryBufferHolder<double, 3>;

} // namespace Vantor
