#pragma once

#include <cstdint>

namespace Vantor {

/** Interface of an analysis fed with blocks of samples of type T that produces a result of type R.

    accumulate and reset run on the feeding (audio) thread and allocate nothing; getResult and
    getAnalysedSampleCount may be called from any thread by implementations that say so.
*/
template <typename T, typename R>
class Accumulator
{
public:
    virtual ~Accumulator() = default;

    /** Forgets every sample seen and the result; then onReset. */
    virtual void reset() noexcept = 0;

    /** The number of samples the analyses so far covered, 0 before the first. */
    virtual int64_t getAnalysedSampleCount() const noexcept = 0;

    /** Feeds n samples. */
    virtual void accumulate(const T* samples, int32_t n) noexcept = 0;

    /** The latest result. */
    virtual void getResult(R& out) const noexcept = 0;

protected:
    /** Analyses one window of size samples, oldest first. */
    virtual void process(const T* window, int32_t size) noexcept = 0;

    /** Called at the end of reset. */
    virtual void onReset() noexcept = 0;
};

} // namespace Vantor
