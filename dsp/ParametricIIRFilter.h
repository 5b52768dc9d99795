#pragma once

#include "dsp/IIRFilter.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor {

/** What a publishPendingCoefficients call did. */
enum class PendingCoefficients
{
    none,       ///< nothing was waiting, or only values that wait for a refreshing change
    recomputed, ///< the coefficients were recomputed from the controls (they may have come out unchanged)
    republish   ///< recomputed after an outside change (a speaker load) that owners publish even when unchanged
};

/** Fixed-order IIR filter whose analog prototype follows P normalised control positions (0 to 1).

    Threads. Controls may be written from any thread (the editor, program loads, host automation on the audio
    thread): setParameter only stores the value in a relaxed atomic and marks the filter dirty. Exactly one thread
    computes coefficients: the one that calls publishPendingCoefficients, which is the audio thread at the start of
    each block while the filter runs, and the constructing or preparing thread while it does not. So a coefficient
    set is never written by two threads at once nor read while it is written, and the digital coefficients the
    filter runs with change only on the thread that runs it.

    Every concrete model class supplies updateCoefficients(), which must, in this order: write all N + 1 values of
    analogDenominator and analogNumerator from `parameters` and its own fields (missing terms as 0), then call
    updateDigitalCoefficients() (bilinear transform at getSampleRate() and listener notification, on the publishing
    thread). The state is not reset. A model constructor sets its own start positions (presetParameters; 0.5 each
    otherwise) and then calls updateCoefficients.
*/
template <typename T, int N, int P, template <typename> class S, int Reserved = 0>
class ParametricIIRFilter : public IIRFilter<T, N, S, Reserved>
{
public:
    static_assert(P >= 1 && P <= 31, "one to 31 controls");

    /** Zeroed coefficients and state for the rate (Hz), every control at 0.5. Allocates. */
    explicit ParametricIIRFilter(float sampleRateHz) : IIRFilter<T, N, S, Reserved>(sampleRateHz)
    {
        presetParameters(filled(0.5f));
    }

    /** Stores control `index` (0 <= index < P, unchecked) as its newest written value. With refresh, the next
        publishPendingCoefficients calls parameterWillChange and recomputes; without, the value is taken into
        `parameters` at the next publication but the coefficients wait for a refreshing change. Several writes
        before a publication collapse into the newest per control. Any thread; no allocation, no lock. */
    virtual void setParameter(int index, float value, bool refresh) noexcept
    {
        written[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
        const std::uint64_t bit = std::uint64_t{1} << index;
        pending.fetch_or(refresh ? (bit | (bit << refreshShift)) : bit, std::memory_order_release);
    }

    /** The newest value written to control `index` (0 <= index < P, unchecked), published or not. Any thread. */
    float getParameter(int index) const noexcept
    {
        return written[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    }

    /** True while a written control or an outside change waits for publishPendingCoefficients. Any thread; one
        relaxed load, so owners may test it per sample. */
    bool hasPendingCoefficients() const noexcept { return pending.load(std::memory_order_relaxed) != 0; }

    /** Takes every control written since the previous call into `parameters` (for a refreshed control after calling
        parameterWillChange with it) and, when a refreshing change or an outside change is among them, recomputes the
        coefficients once (see PendingCoefficients for the result). The publishing thread only (see the class
        comment); no allocation, no lock. */
    PendingCoefficients publishPendingCoefficients() noexcept
    {
        if (pending.load(std::memory_order_relaxed) == 0)
            return PendingCoefficients::none;
        const std::uint64_t mask = pending.exchange(0, std::memory_order_acquire);
        for (int i = 0; i < P; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            if ((mask & bit) == 0)
                continue;
            const float value = written[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
            if ((mask & (bit << refreshShift)) != 0)
                parameterWillChange(i, value, true);
            parameters[static_cast<std::size_t>(i)] = value;
        }
        const bool refresh = ((mask >> refreshShift) & allControls) != 0;
        return applyPendingChanges(refresh, (mask & outsideChangeBit) != 0);
    }

    /** Hook called on the publishing thread before a refreshed value is taken into `parameters`; empty by default. */
    virtual void parameterWillChange(int index, float value, bool refresh) {}

    /** Recomputes the analog and digital coefficients from `parameters` (see the class comment). The publishing
        thread; must not allocate. */
    virtual void updateCoefficients() = 0;

    /** Normalised control positions (0 to 1) the coefficients were last computed from: the publishing thread's
        snapshot of the written values. Only the publishing thread reads or writes it. */
    std::array<float, P> parameters{};

protected:
    /** Sets both the written values and `parameters` to values without recomputing; nothing becomes pending.
        Construction only (before any other thread sees the filter). */
    void presetParameters(const std::array<float, P>& values) noexcept
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            written[i].store(values[i], std::memory_order_relaxed);
        parameters = values;
    }

    /** Marks an outside change (a subclass's own atomically handed-over input) so that the next publication calls
        applyPendingChanges with outside set. Any thread; no allocation. */
    void markOutsideChange() noexcept { pending.fetch_or(outsideChangeBit, std::memory_order_release); }

    /** Runs on the publishing thread after the written controls were taken. refresh: a refreshing control write was
        among them; outside: markOutsideChange was called. By default recomputes (updateCoefficients) when either is
        set. */
    virtual PendingCoefficients applyPendingChanges(bool refresh, bool outside) noexcept
    {
        if (!refresh && !outside)
            return PendingCoefficients::none;
        updateCoefficients();
        return outside ? PendingCoefficients::republish : PendingCoefficients::recomputed;
    }

private:
    static constexpr int refreshShift = 31;
    static constexpr std::uint64_t allControls = (std::uint64_t{1} << P) - 1;
    static constexpr std::uint64_t outsideChangeBit = std::uint64_t{1} << 63;

    static std::array<float, P> filled(float value) noexcept
    {
        std::array<float, P> values{};
        values.fill(value);
        return values;
    }

    // The values as written by any thread; bits 0..P-1 of pending mark written controls, bits 31..31+P-1 refreshing
    // writes, bit 63 an outside change.
    std::array<std::atomic<float>, P> written{};
    std::atomic<std::uint64_t> pending{0};
};

} // namespace Vantor
