/*
 * Allocates, resizes and frees two zero-filled arrays of equal length on 16-byte boundaries. Both
 * pointers and the length change together: either both arrays exist and the length is positive, or
 * both are null and it is 0. Construction goes through resize(), and destruction and move
 * assignment through release().
 */
#include "dsp/AlignedBufferPair.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Vantor {

namespace {

constexpr std::size_t bufferAlignment = 16;

template <typename T>
T* allocateZeroed(std::int64_t count)
{
    // Rounds up to whole 16-byte units: 5 floats are 20 bytes and become 32, so 8 floats are
    // allocated and zeroed. The count must be positive, which resize() ensures.
    const std::size_t bytes =
        (static_cast<std::size_t>(count) * sizeof(T) + bufferAlignment - 1) / bufferAlignment * bufferAlignment;
    auto* p = static_cast<T*>(::operator new[](bytes, std::align_val_t{bufferAlignment}));
    std::fill(p, p + bytes / sizeof(T), T(0));
    return p;
}

template <typename T>
void freeAligned(T* p) noexcept
{
    // Memory from the aligned operator new must go back through the delete with the same
    // alignment.
    if (p != nullptr)
        ::operator delete[](p, std::align_val_t{bufferAlignment});
}

} // namespace

template <typename T>
AlignedBufferPair<T>::AlignedBufferPair(std::int64_t initialLength)
{
    resize(initialLength);
}

template <typename T>
AlignedBufferPair<T>::~AlignedBufferPair()
{
    release();
}

template <typename T>
AlignedBufferPair<T>::AlignedBufferPair(AlignedBufferPair&& other) noexcept
    : realData(std::exchange(other.realData, nullptr)), imaginaryData(std::exchange(other.imaginaryData, nullptr)),
      length(std::exchange(other.length, 0))
{}

template <typename T>
AlignedBufferPair<T>& AlignedBufferPair<T>::operator=(AlignedBufferPair&& other) noexcept
{
    // Without this check, assigning a pair to itself would free its arrays.
    if (this != &other) {
        release();
        realData = std::exchange(other.realData, nullptr);
        imaginaryData = std::exchange(other.imaginaryData, nullptr);
        length = std::exchange(other.length, 0);
    }
    return *this;
}

template <typename T>
void AlignedBufferPair<T>::resize(std::int64_t newLength)
{
    if (newLength <= 0) {
        release();
        return;
    }
    // Both arrays are allocated before any member changes, so a failed allocation leaves the pair
    // as it was.
    T* newReal = allocateZeroed<T>(newLength);
    T* newImaginary = nullptr;
    try {
        newImaginary = allocateZeroed<T>(newLength);
    } catch (...) {
        freeAligned(newReal);
        throw;
    }
    const std::int64_t kept = std::min(length, newLength);
    if (kept > 0) {
        std::copy(realData, realData + kept, newReal);
        std::copy(imaginaryData, imaginaryData + kept, newImaginary);
    }
    // The old arrays may go only after their entries are copied. This also zeroes length, so it is
    // set afterwards.
    release();
    realData = newReal;
    imaginaryData = newImaginary;
    length = newLength;
}

template <typename T>
void AlignedBufferPair<T>::release() noexcept
{
    freeAligned(realData);
    freeAligned(imaginaryData);
    realData = nullptr;
    imaginaryData = nullptr;
    length = 0;
}

// The definitions are visible only here, so another element type needs its own line.
template class AlignedBufferPair<float>;
template class AlignedBufferPair<double>;

} // namespace Vantor
