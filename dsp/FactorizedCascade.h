#pragma once

#include "dsp/FixedOrderPolynomial.h"
#include "dsp/TBaseFilter.h"
#include "dsp/TBilinearFilterExtended.h"
#include "dsp/TBiquadraticFilter.h"
#include "dsp/TZeroOrderFilter.h"
#include "dsp/TripleBuffer.h"

#include <array>
#include <cstdint>

namespace Vantor {

/** Runs an analog transfer function of order up to N as a cascade of first- and second-order sections, refactorized
    on the audio thread whenever new analog coefficients arrive, with the section state carried over and an optional
    crossfade from the previous cascade. This is the part of FilterFactorizerWrapper that does not depend on the
    owned filter's class; owners use it through the wrapper.

    Threads: one publishing thread at a time publishes coefficient sets (publish); the audio thread takes the newest set
   at the start of its next processSample / processBlock call, unless a crossfade runs, and refactorizes there. The
   hand-over is a TripleBuffer of coefficient blocks: the three roles current (the set the running cascade came from),
   pending (the newest publication) and spare (the block the writer fills next) are swapped by atomic exchanges, so a
   block is never written while it is factorized, never torn, and the newest publication is never lost. The
   configuration fields are plain values: set them at construction or while the audio thread does not process.

    Instantiated for double with N = 4 to 9 and for float with N = 4. Nothing allocates after construction.
*/
template <typename T, int N>
class FactorizedCascade
{
public:
    static_assert(N >= 1 && N <= 16, "orders 1 to 16");

    /** Analog numerator b0..bN, then analog denominator a0..aN (ascending powers of s), and the rate in Hz the
        sections are transformed at. */
    struct CoefficientBlock
    {
        std::array<T, 2 * (N + 1)> coefficients{};
        float sampleRateHz = 0.0f;
    };

    FactorizedCascade(const FactorizedCascade&) = delete;
    FactorizedCascade& operator=(const FactorizedCascade&) = delete;

    /** One sample through the running cascade; takes a pending set first and may refactorize. While a crossfade
        runs, the sample passes both cascades and the output is g(p) * new + (1 - g(p)) * previous with p = k / length
        at crossfade sample k, so the first sample is the previous cascade alone and the crossfade lasts exactly
        crossfadeLength samples. Audio thread; no allocation, no lock. */
    T processSample(T x) noexcept;

    /** n samples from input to output (the same buffer allowed; n <= 0 does nothing); takes a pending set once for
        the block. A crossfade that ends inside the block runs on to the block's end with the new cascade alone in
        the output. Audio thread; no allocation, no lock. */
    void processBlock(const T* input, T* output, int n) noexcept;

    /** processBlock without taking a pending set first: for an owner that runs one block in several parts and takes
        sets once per block (processBlock on the first part, continueBlock on the rest); the parts then give
        processBlock's numbers for the whole block. Audio thread; no allocation, no lock. */
    void continueBlock(const T* input, T* output, int n) noexcept;

    /** Takes the newest published set, unless a crossfade runs, and refactorizes; what processSample and
        processBlock do first. For owners whose block of no samples must still take a new set. Audio thread; no
        allocation, no lock. */
    void takePendingCoefficients() noexcept;

    /** Clears the history of every section of the running cascade; a crossfade and the previous cascade are left
        as they are. Audio thread (or while it does not process); no allocation. */
    void reset() noexcept;

    // Configuration (plain values; see the class comment).

    /** Crossfade length in samples: ceil(rate * 10 / 1000) at construction, rescaled by setSampleRate. */
    std::int32_t crossfadeLength = 0;
    /** The rate in Hz crossfadeLength was computed for. */
    float sampleRate = 0.0f;
    /** 1: new cascades start from cleared history; 2: history is carried over, and a new cascade is cleared when a
        crossfade starts; any other value: history is carried over, and when a crossfade starts it is kept only in
        the leading sections that match the previous cascade's (rescaled to the new gain spread), the rest cleared
        (keepMatchingCarriedState). */
    std::int32_t sectionStateMode = 0;
    /** 0: never crossfade; 2: crossfade with the gain p / (9 - 8p); any other value: linear crossfade. */
    std::int32_t crossfadeMode = 1;
    /** Change of a root's modulus (rad/s) from one factorization to the next that starts a crossfade (>=). */
    T rootChangeThreshold = T(1000);
    /** Progress of the running crossfade, 0 to 1; 0 while none runs. */
    T crossfadePosition = T(0);
    /** 0: zeros assigned to poles by kind; 1: in order; any other value: the assignment is kept. */
    std::int32_t assignmentMode = 1;
    /** 0: roots sorted by ascending modulus; 1: descending; any other value: as found. */
    std::int32_t rootOrder = 0;

    // Cascade state, written by the audio thread only; public for inspection.

    /** Gain-only section: the cascade when a factorization yields no section. */
    TZeroOrderFilter<T> zeroOrderSection;
    /** Pools large enough for two complete cascades at once. */
    std::array<TBilinearFilterExtended<T>, 2 * N> firstOrderSections;
    std::array<TBiquadraticFilter<T>, 2 * (N / 2)> secondOrderSections;
    /** The running cascade in processing order; entry 0 is zeroOrderSection when the count is 0. */
    std::array<TBaseFilter<T>*, N> activeSections{};
    std::int32_t activeSectionCount = 0;
    /** The cascade being built, and after a refactorization the previous one, which runs on during a crossfade. */
    std::array<TBaseFilter<T>*, N> spareSections{};
    std::int32_t spareSectionCount = 0;
    /** Working copies of the current set for the root finder. */
    FixedOrderPolynomial<T, N> numeratorPolynomial;
    FixedOrderPolynomial<T, N> denominatorPolynomial;
    /** For each sorted zero, the sorted pole it belongs with (-1: none), now and before the latest assignment. */
    std::array<std::int32_t, N> zeroAssignment{};
    std::array<std::int32_t, N> previousZeroAssignment{};
    /** Moduli of the sorted roots of the latest factorization (0 before any root was seen). */
    std::array<T, N> zeroMagnitudes{};
    std::array<T, N> poleMagnitudes{};
    /** A crossfade from the previous (spare) to the running (active) cascade is in progress. */
    bool crossfading = false;

protected:
    /** Stores the modes, sets the crossfade length for 10 ms at rateHz and leaves both cascades empty. Allocates (the
        section pools). */
    FactorizedCascade(std::int32_t assignmentMode, std::int32_t rootOrder, std::int32_t sectionStateMode,
                      std::int32_t crossfadeMode, T rootChangeThreshold, float rateHz);
    ~FactorizedCascade() = default;

    /** Fills every block with the set and builds the first cascade from it, without state and without crossfade.
        When the set cannot be factorized (more zeros than poles, a failed root search) the cascade is the constant
        numerator[0] / denominator[0] (0 when that is not finite). Construction only; no allocation. */
    void factorizeInitial(const T* numerator, const T* denominator, float rateHz) noexcept;

    /** Copies N + 1 numerator and N + 1 denominator coefficients and the rate into the spare block and publishes it.
        One publishing thread at a time (the owner's; see FilterFactorizerWrapper); no allocation, no lock. */
    void publish(const T* numerator, const T* denominator, float rateHz) noexcept;

    /** Rescales crossfadeLength to keep its duration at rateHz and stores the rate. Not while processing. */
    void rescaleCrossfade(float rateHz) noexcept;

private:
    bool factorize(bool initial) noexcept;
    void refactorize() noexcept;
    void allocateSections(const FixedOrderPolynomial<T, 2>* numerators, const FixedOrderPolynomial<T, 2>* denominators,
                          int count) noexcept;
    void carrySectionState() noexcept;
    void useGainSection(const CoefficientBlock& block) noexcept;
    T crossfadeGain(T position) const noexcept;

    static T runCascade(TBaseFilter<T>* const* sections, int count, T x) noexcept;
    static void runCascadeBlock(TBaseFilter<T>* const* sections, int count, const T* input, T* output, int n) noexcept;

    TripleBuffer<CoefficientBlock> coefficients;
};

} // namespace Vantor
