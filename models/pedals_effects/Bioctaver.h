#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "dsp/TemporaryBufferHolder.h"
#include "models/pedals_effects/PhaseLockedVocoder.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The "Sovrelle" octaver: the dry signal mixed with an octave-up and an octave-down voice, each a phase-locked
    vocoder (frames of 1024 · d samples, hop 64 · d, zero padding 4 · d for the rate scale d; Lanczos windows; 250
    logarithmic bands with region merging). One mono double-precision channel.

    Parameters, normalised 0 .. 1 and used as they are (index, name, default): 0 "Status" 1 (active at 0.5 or
    above, else bypass), 1 "Octave 1 Up" 0.5, 2 "Octave 1 Down" 0.5, 3 "Dry" 0.5 (linear gains).

    Delay: the voices lag the dry signal by the frames' N − H samples (960 at 44.1 and 48 kHz) plus what the hop
    chunker adds for the host block size (none for multiples of the hop); the dry path is not delayed to match and
    the reported latency is 0. A voice whose gain is 0 is not run: it costs nothing and its stream stays frozen
    until the gain is raised again, then resumes where it stopped.

    Threads: the gains and the status may be written from any thread while blocks run (relaxed atomics, read once
    per block). Construction, prepareSampleRate and prepareBlockSize allocate and run while no block is processed;
    processing and resetState never allocate.
*/
class Bioctaver : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 4;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        octaveUp,
        octaveDown,
        dry
    };

    /** The voices' frame geometry at the rate scale 1. */
    static constexpr int32_t baseFrameLength = 1024;
    static constexpr int32_t baseHop = 64;
    static constexpr int32_t baseZeroPadding = 4;
    /** The voices' band count. */
    static constexpr int32_t bandCount = 250;

    /** 1 input and 1 output at sampleRate (Hz), both voices built, parameters declared and applied (every gain 0.5,
        active). Message thread; allocates and plans the transforms. */
    Bioctaver(const String& name, float sampleRate);
    ~Bioctaver() override;

    /** The voices, for inspection; change nothing through them while blocks run. */
    const PhaseLockedVocoder<double>& getUpVoice() const noexcept { return upVoice; }
    const PhaseLockedVocoder<double>& getDownVoice() const noexcept { return downVoice; }

protected:
    /** Both voices follow the rate (their framing scales with it). Allocates. */
    void prepareSampleRate(float rate) override;
    /** Sizes the mix buffers and both voices for blocks of size samples. Allocates. */
    void prepareBlockSize(int32_t size) override;
    /** Returns both voices to silence. Never allocates. */
    void resetState() noexcept override;
    /** out = dry · in + up · upVoice(in) + down · downVoice(in); in place allowed. Audio thread; never allocates. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
    void applyParameterValue(int index, float value) noexcept override;

private:
    void mixPiece(const double* input, double* output, int32_t numSamples, double dryLevel, double upLevel,
                  double downLevel) noexcept;

    PhaseLockedVocoder<double> upVoice;
    PhaseLockedVocoder<double> downVoice;
    std::atomic<double> dryGain{0.0};
    std::atomic<double> upGain{0.5};
    std::atomic<double> downGain{0.5};
    TemporaryBufferHolder<double, 3> scratch{512};
};

} // namespace Vantor
