#pragma once

#include "cabinet/RadialIR4DCabinetProcessor.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The built-in cabinet processor of one channel: a cabinet's measured responses with a movable microphone.

    Scaffolding: this class carries the interface the signal chain drives (its 25 parameters, the handler exchange,
    latency 0) and passes audio unchanged until the cabinet model exists; the handler it is given is only held.

    Threads: blocks on the audio thread; setIRHandler from the thread that applies program metadata while blocks run
    (one relaxed atomic pointer, read by the next block); parameters as ProgrammableComponent allows.
*/
class Azimut4 : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    /** Parameter indices the chain drives; the other parameters keep their defaults. */
    static constexpr int32_t xIndex = 1;
    static constexpr int32_t yIndex = 2;
    static constexpr int32_t zIndex = 3;
    static constexpr int32_t wIndex = 4;
    static constexpr int32_t resonanceIndex = 5;
    static constexpr int32_t highPassIndex = 6;
    static constexpr int32_t lowPassIndex = 19;
    static constexpr int32_t phaseIndex = 21;
    static constexpr int32_t levelIndex = 22;
    static constexpr int32_t numParameters = 25;

    /** One input, two outputs at sampleRate (Hz), named "Azimut4", with the handler of a cabinet (not owned; may be
        null). Allocates. */
    Azimut4(const RadialIR4DCabinetProcessor::IRHandler* handler, float sampleRate);

    /** Hands a new handler to the processor; safe while the audio thread runs it. Never blocks; allocates nothing. */
    void setIRHandler(const RadialIR4DCabinetProcessor::IRHandler* handler) noexcept;

    /** The handler last handed over. Any thread. */
    const RadialIR4DCabinetProcessor::IRHandler* getIRHandler() const noexcept
    {
        return handler.load(std::memory_order_relaxed);
    }

protected:
    /** Copies input to output (scaffolding). Audio thread. */
    void processMono(const float* input, float* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<float>::processMono;

private:
    std::atomic<const RadialIR4DCabinetProcessor::IRHandler*> handler;
};

} // namespace Vantor
