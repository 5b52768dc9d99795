#include "dsp/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace Vantor {

namespace {

// Fresh zero pages rather than new T[](): the system provides such pages only as they are written, so a line sized
// for the longest delay costs only what its delays actually use. Large lines are mapped directly, because the
// allocator may serve even a large request from memory it has used before, which it must then clear page by page.
constexpr size_t mappedFromBytes = size_t(1) << 16;

template <typename T>
typename DelayLine<T>::Storage zeroedSamples(int32_t count)
{
    const size_t bytes = static_cast<size_t>(count) * sizeof(T);
#if defined(__unix__)
    if (bytes >= mappedFromBytes) {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        return typename DelayLine<T>::Storage(static_cast<T*>(memory), typename DelayLine<T>::FreeStorage{bytes});
    }
#endif
    void* memory = std::calloc(static_cast<size_t>(count), sizeof(T));
    if (memory == nullptr)
        throw std::bad_alloc();
    return typename DelayLine<T>::Storage(static_cast<T*>(memory), typename DelayLine<T>::FreeStorage{0});
}

// Zeroes [first, first + count) one page at a time, writing only pages that hold something else, so that clearing
// a line leaves its never-written pages untouched.
template <typename T>
void zeroWrittenPages(T* first, int32_t count) noexcept
{
    static constexpr size_t pageBytes = 4096;
    static const unsigned char zeros[pageBytes] = {};
    auto* bytes = reinterpret_cast<unsigned char*>(first);
    size_t remaining = static_cast<size_t>(count) * sizeof(T);
    while (remaining > 0) {
        const size_t n = std::min(remaining, pageBytes);
        if (std::memcmp(bytes, zeros, n) != 0)
            std::memset(bytes, 0, n);
        bytes += n;
        remaining -= n;
    }
}

} // namespace

template <typename T>
void DelayLine<T>::FreeStorage::operator()(T* samples) const noexcept
{
#if defined(__unix__)
    if (mappedBytes > 0) {
        ::munmap(samples, mappedBytes);
        return;
    }
#endif
    std::free(samples);
}

template <typename T>
DelayLine<T>::DelayLine(float rate, int32_t delay) : sampleRate(rate)
{
    delaySamples = std::clamp(delay, 0, capacityLimit - 1);
    // A line of at least one sample keeps the position arithmetic defined even for a zero delay.
    size = std::max(2 * delaySamples, 1);
    buffer = zeroedSamples<T>(size);
    readIndex = 0;
    writeIndex = delaySamples < size ? delaySamples : 0;
    const float ms = rate > 0.0f ? static_cast<float>(delaySamples) / rate * 1000.0f : 0.0f;
    delayMs = ms > 0.0f ? ms : 0.0f;
}

template <typename T>
DelayLine<T>::~DelayLine() = default;

template <typename T>
void DelayLine<T>::processBlock(const T* input, T* output, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = processSample(input[i]);
}

template <typename T>
T DelayLine<T>::processSample(T x) noexcept
{
    buffer[writeIndex] = x;
    const T y = buffer[readIndex];
    if (++readIndex >= size)
        readIndex = 0;
    if (++writeIndex >= size)
        writeIndex = 0;
    return y;
}

template <typename T>
T DelayLine<T>::readAt(int32_t n) const noexcept
{
    int32_t position = writeIndex - n;
    if (writeIndex < n)
        position += size;
    return buffer[position];
}

template <typename T>
T DelayLine<T>::readCurrent() const noexcept
{
    return buffer[readIndex];
}

template <typename T>
T DelayLine<T>::readInterpolated(double d) const noexcept
{
    const int32_t n = static_cast<int32_t>(d);
    int32_t i = writeIndex - n;
    if (writeIndex < n)
        i += size;
    const int32_t j = i == 0 ? size - 1 : i - 1;
    const T c = buffer[i];
    const T earlier = buffer[j];
    return static_cast<T>(c + (earlier - c) * (d - n));
}

template <typename T>
T DelayLine<T>::readInterpolatedMs(double ms) const noexcept
{
    // The millisecond factor is the single-precision 0.001, so that float and double lines read the same position.
    return readInterpolated(ms * static_cast<double>(sampleRate) * static_cast<double>(0.001f));
}

template <typename T>
T DelayLine<T>::peek() const noexcept
{
    return readCurrent();
}

template <typename T>
void DelayLine<T>::clear() noexcept
{
    zeroWrittenPages(buffer.get(), size);
    readIndex = 0;
    writeIndex = delaySamples;
}

template <typename T>
void DelayLine<T>::copyFrom(const DelayLine& other, bool withPositions) noexcept
{
    const int32_t count = std::min(size, other.size);
    std::copy(other.buffer.get(), other.buffer.get() + count, buffer.get());
    if (withPositions && other.readIndex < size && other.writeIndex < size) {
        readIndex = other.readIndex;
        writeIndex = other.writeIndex;
    }
}

template <typename T>
void DelayLine<T>::ensureCapacity(int32_t n)
{
    if (n < size || n >= capacityLimit)
        return;
    int32_t grown = std::max(size, 1);
    while (grown <= n)
        grown *= 2;
    buffer = zeroedSamples<T>(grown);
    size = grown;
    readIndex = 0;
    writeIndex = delaySamples < size ? delaySamples : 0;
}

template <typename T>
void DelayLine<T>::setDelay(int32_t n) noexcept
{
    readIndex = writeIndex - n;
    if (readIndex < 0)
        readIndex += size;
}

template class DelayLine<float>;
template class DelayLine<double>;

} // namespace Vantor
