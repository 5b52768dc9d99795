/*
 * Supplies a processor for tests that records what its base class does to it, along with channel
 * buffers to feed it. Each processing kernel first records its call and then writes output
 * according to the chosen Behaviour, while the overridden hooks count their calls and some keep
 * the last argument. A test sets the public fields, drives the processor through its entry points
 * and reads the records afterwards. Recording uses a fixed array, so the probe can also run where
 * allocation is being counted.
 */
#pragma once

#include "dsp/SpecializedAudioProcessor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Vantor::testing {

/** Which kernel of a probe ran. */
enum class Kernel
{
    Mono,
    MonoToDualMono,
    MonoToStereo,
    Stereo,
    StereoAlternative
};

/** One kernel call as the probe saw it. Recorded into fixed storage, so recording allocates nothing. */
struct KernelCall
{
    Kernel kernel;
    int32_t numSamples;
    bool inputSilent;   ///< every input sample the kernel read was 0
    bool inPlace;       ///< the first input was the first output
    double firstInput;  ///< input[0] as the kernel saw it (0 when numSamples is 0)
    double secondInput; ///< input[1] as the kernel saw it
};

/** What a probe's active kernels write. */
enum class Behaviour
{
    Constant, ///< every output sample is `constant`
    Ringing,  ///< output = input + 100 + t, t counting every sample the kernel has run: a response to silence that
              ///< shows where each kernel sample lands
    Scaled    ///< output = input * 3 on each channel (left and right kept apart)
};

/** A processor of precision Sample whose kernels and hooks are observable. Base is the processor class under test. */
template <typename Base, typename Sample>
class ProcessorProbe : public Base
{
public:
    // Base must offer a constructor with these three arguments, since the same probe wraps both
    // the general and the specialized processor classes.
    ProcessorProbe(int32_t numInputs, int32_t numOutputs, float sampleRate) : Base(numInputs, numOutputs, sampleRate) {}

    using AudioProcessor::channelInfos;
    using AudioProcessor::monoInputChannel;
    using AudioProcessor::monoOutputChannel;
    using AudioProcessor::settleCount;
    using AudioProcessor::settleSamples;

    Behaviour behaviour = Behaviour::Constant;
    Sample constant = 1;
    // Shared by all kernels and cleared neither by resetState nor by clearCalls, so the numbers
    // run on across calls and show gaps or repeats. Set it to 0 by hand to start again.
    int64_t ringTime = 0;

    // Holds the first 64 calls since clearCalls. Later ones still process audio but are not
    // recorded, so numCalls stops at 64.
    std::array<KernelCall, 64> calls{};
    int numCalls = 0;

    int sampleRateHooks = 0, prepareRateHooks = 0, blockSizeHooks = 0, prepareBlockHooks = 0;
    int tempoHooks = 0, transportHooks = 0, layoutHooks = 0, modeWillHooks = 0, modeHooks = 0;
    int overrideWillHooks = 0, overrideHooks = 0, channelInfoHooks = 0, inputScratchHooks = 0, resetHooks = 0;
    int copyStateHooks = 0;
    const AudioProcessor* lastCopySource = nullptr;
    float lastTempo = 0;
    int32_t lastLayout = -1;
    // Compared after the rate is cut to a whole number, so 44100 also refuses 44100.5. The default
    // matches no positive rate.
    int32_t rejectedRate = -1;   ///< a sample rate validateSampleRate refuses
    int32_t tailOnOverride = -1; ///< when an override of this value arrives, the own mode goes to Tail first
    // Two different values, so a latency read through the base class tells which getter it came
    // from.
    float processingLatency = 7, bypassLatency = 3;

    int32_t settleSamplesNow() const { return settleSamples.load(); }
    int32_t settleCountNow() const { return settleCount.load(); }

    // Only the count goes back to 0. Old entries stay in the array until overwritten, so read no
    // further than numCalls; hook counters are untouched.
    void clearCalls() { numCalls = 0; }

    float getProcessingLatency() const override { return processingLatency; }
    float getBypassLatency() const override { return bypassLatency; }

protected:
    Result validateSampleRate(float rate) override
    {
        return static_cast<int32_t>(rate) == rejectedRate ? Result::failure(String("Unsupported rate"))
                                                          : Result::success();
    }
    void sampleRateChanged(float, float) override { ++sampleRateHooks; }
    void prepareSampleRate(float) override { ++prepareRateHooks; }
    void blockSizeChanged(int32_t, int32_t) override { ++blockSizeHooks; }
    void prepareBlockSize(int32_t) override { ++prepareBlockHooks; }
    void resetState() noexcept override { ++resetHooks; }
    // Notes the source's address and copies none of the probe's own fields. The pointer is not
    // owned and is meant for comparison.
    void doCopyState(const AudioProcessor& other) override
    {
        ++copyStateHooks;
        lastCopySource = &other;
    }
    void tempoChanged(float bpm) noexcept override
    {
        ++tempoHooks;
        lastTempo = bpm;
    }
    void transportChanged(int64_t) noexcept override { ++transportHooks; }
    void layoutChanged(int32_t l) noexcept override
    {
        ++layoutHooks;
        lastLayout = l;
    }
    void modeWillChange(int32_t) noexcept override { ++modeWillHooks; }
    void modeChanged(int32_t) noexcept override { ++modeHooks; }
    // The mode change happens inside the notification, before the override takes effect, which
    // exercises a processor that reacts to the announcement by changing its own mode.
    void overrideModeWillChange(int32_t newMode, bool) noexcept override
    {
        ++overrideWillHooks;
        if (newMode == tailOnOverride)
            this->setProcessingMode(ProcessingMode::Tail);
    }
    void overrideModeChanged(int32_t) noexcept override { ++overrideHooks; }
    void channelInfoChanged(int32_t, const AudioProcessor::ChannelInfo&) override { ++channelInfoHooks; }
    void allocateInputScratch(int32_t channels) override
    {
        ++inputScratchHooks;
        // This hook passes the call on to Base, because the scratch memory is still needed for
        // processing; the other hooks replace the inherited version.
        Base::allocateInputScratch(channels);
    }

    using AudioProcessor::processMono;
    using AudioProcessor::processMonoToDualMono;
    using AudioProcessor::processMonoToStereo;
    using AudioProcessor::processStereo;
    using AudioProcessor::processStereoAlternative;

    void processMono(const Sample* in, Sample* out, int32_t n) noexcept override
    {
        // Recording has to come before run: when in and out are the same buffer, run overwrites
        // the samples that record inspects.
        record(Kernel::Mono, in, nullptr, out, n);
        run(in, out, n);
    }
    void processMonoToDualMono(const Sample* in, Sample* o0, Sample* o1, int32_t n) noexcept override
    {
        record(Kernel::MonoToDualMono, in, nullptr, o0, n);
        // The single input serves as both left and right, so with Ringing the outputs differ only
        // by their offsets.
        runTwo(in, in, o0, o1, n);
    }
    void processMonoToStereo(const Sample* in, Sample* o0, Sample* o1, int32_t n) noexcept override
    {
        record(Kernel::MonoToStereo, in, nullptr, o0, n);
        runTwo(in, in, o0, o1, n);
    }
    void processStereo(const Sample* inL, const Sample* inR, Sample* oL, Sample* oR, int32_t n) noexcept override
    {
        record(Kernel::Stereo, inL, inR, oL, n);
        runTwo(inL, inR, oL, oR, n);
    }
    void processStereoAlternative(const Sample* inL, const Sample* inR, Sample* oL, Sample* oR,
                                  int32_t n) noexcept override
    {
        record(Kernel::StereoAlternative, inL, inR, oL, n);
        runTwo(inL, inR, oL, oR, n);
    }

private:
    // For two inputs, silence means both channels are zero, while firstInput, secondInput and
    // inPlace look at the first channel alone. An empty block counts as silent and stores 0 for
    // both samples, so check numSamples as well.
    void record(Kernel k, const Sample* in, const Sample* in2, const Sample* out, int32_t n) noexcept
    {
        if (numCalls >= static_cast<int>(calls.size()))
            return;
        bool silent = true;
        for (int32_t i = 0; i < n; ++i)
            silent = silent && in[i] == 0 && (in2 == nullptr || in2[i] == 0);
        calls[static_cast<size_t>(numCalls++)] = {k,
                                                  n,
                                                  silent,
                                                  static_cast<const void*>(in) == static_cast<const void*>(out),
                                                  n > 0 ? static_cast<double>(in[0]) : 0.0,
                                                  n > 1 ? static_cast<double>(in[1]) : 0.0};
    }

    void run(const Sample* in, Sample* out, int32_t n) noexcept
    {
        for (int32_t i = 0; i < n; ++i) {
            switch (behaviour) {
            case Behaviour::Constant:
                out[i] = constant;
                break;
            case Behaviour::Ringing:
                // Silent input gives 100, 101, 102 for a first block of three, and the next block
                // goes on at 103.
                out[i] = in[i] + static_cast<Sample>(100 + ringTime++);
                break;
            case Behaviour::Scaled:
                out[i] = in[i] * 3;
                break;
            }
        }
    }

    void runTwo(const Sample* inL, const Sample* inR, Sample* oL, Sample* oR, int32_t n) noexcept
    {
        for (int32_t i = 0; i < n; ++i) {
            // Both inputs are read before either output is written, since an output may share its
            // buffer with an input. With one buffer as inL, inR and oL, an input of 2 scales to 6
            // on both sides; reading r after writing oL would give 18 on the right.
            const Sample l = inL[i];
            const Sample r = inR[i];
            switch (behaviour) {
            case Behaviour::Constant:
                oL[i] = constant;
                oR[i] = constant;
                break;
            case Behaviour::Ringing:
                oL[i] = l + static_cast<Sample>(100 + ringTime);
                // The right channel starts at 1000 and the left at 100, so swapped channels are
                // noticed. Both use the same ringTime, which advances once per frame and not once
                // per channel.
                oR[i] = r + static_cast<Sample>(1000 + ringTime);
                ++ringTime;
                break;
            case Behaviour::Scaled:
                oL[i] = l * 3;
                oR[i] = r * 3;
                break;
            }
        }
    }
};

using DoubleProbe = ProcessorProbe<AudioProcessor, double>;
using SpecializedDoubleProbe = ProcessorProbe<SpecializedAudioProcessor<double>, double>;
using SpecializedFloatProbe = ProcessorProbe<SpecializedAudioProcessor<float>, float>;

/** Channel buffers for whole-block calls, with the pointer arrays the entry points take. */
template <typename Sample>
struct Buffers
{
    // The pointer arrays hold the addresses of the channels' storage, taken once here. Resizing a
    // channel afterwards, or copying the whole struct, would leave them pointing at other storage
    // than data's.
    Buffers(int channels, int32_t length, Sample fill)
        : data(static_cast<size_t>(channels), std::vector<Sample>(static_cast<size_t>(length), fill))
    {
        for (auto& channel : data) {
            pointers.push_back(channel.data());
            constPointers.push_back(channel.data());
        }
    }

    Sample* const* out() { return pointers.data(); }
    const Sample* const* in() const { return constPointers.data(); }
    std::vector<Sample>& operator[](size_t c) { return data[c]; }

    std::vector<std::vector<Sample>> data;
    std::vector<Sample*> pointers;
    std::vector<const Sample*> constPointers;
};

/** True when every sample of v equals x. */
template <typename Sample>
bool allEqual(const std::vector<Sample>& v, Sample x)
{
    // An empty vector gives true, so check the length separately where it matters. A NaN sample
    // equals nothing and gives false.
    for (Sample s : v)
        if (!(s == x))
            return false;
    return true;
}

} // namespace Vantor::testing
