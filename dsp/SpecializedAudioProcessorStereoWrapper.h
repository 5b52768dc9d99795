#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "dsp/TemporaryBufferHolder.h"

#include <cstdint>
#include <memory>

namespace Vantor {

template <typename T>
class SpecializedAudioProcessorStereoWrapper;

/** Turns two mono programmable processors of the same kind (left and right) into one stereo programmable processor
    whose parameters and metadata drive both; the module factories give mono effects a stereo path with it.

    The wrapper mirrors the left processor's parameters, metadata, modes and layout, and passes every configuration
    change and parameter change to the left processor, then to the right one. The inner processors always run
    through their mono double entry point. Every inner processor reads the caller's input before anything
    overwrites it, so input and output may be the same buffers.

    Threads: as any processor; parameter changes reach both inner processors on the thread that makes them.
    Processing allocates nothing.
*/
template <>
class SpecializedAudioProcessorStereoWrapper<double> : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    using Inner = ProgrammableSpecializedAudioProcessor<double>;

    /** Takes ownership of both processors; 2 inputs and 2 outputs at the left one's rate, its name, parameters,
        metadata, override mode, mode and layout. allowMonoToStereo decides for good whether the mono-to-stereo and
        mono-to-dual-mono layouts are offered. Allocates. */
    SpecializedAudioProcessorStereoWrapper(std::unique_ptr<Inner> left, std::unique_ptr<Inner> right,
                                           bool allowMonoToStereo);

    /** Deletes the right processor, then the left one. */
    ~SpecializedAudioProcessorStereoWrapper() override;

    /** Takes the left processor's override mode, forcing the routines to be installed again. */
    virtual void takeOverrideModeFromLeft();
    /** Takes the left processor's processing mode. */
    virtual void takeModeFromLeft();
    /** Takes the left processor's channel layout. */
    virtual void takeLayoutFromLeft();

    Inner& getLeft() noexcept { return *left; }
    Inner& getRight() noexcept { return *right; }

    /** Refuses the mono-input two-output layouts without allowMonoToStereo; otherwise as AudioProcessor. */
    bool getLayoutSupport(int32_t layout) const override;
    /** The left processor's latency. */
    float getProcessingLatency() const override;
    float getBypassLatency() const override { return 0.0f; }

    bool validateParameterValue(int index, float value) noexcept override;
    Result validateMetadata(const String& key, const Variant& value) override;
    void applyParameterValue(int index, float value) noexcept override;
    void parameterDefaultValueChanged(int index, float value) override;
    void parameterRangeChanged(int index, const ParameterRange<float>& range) override;
    void defaultsStored() override;
    void applyMetadata(const String& key, const Variant& value) override;

protected:
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;
    void resetState() noexcept override;
    void tempoChanged(float bpm) noexcept override;
    void overrideModeChanged(int32_t newMode) noexcept override;
    void modeChanged(int32_t newMode) noexcept override;
    void layoutChanged(int32_t layout) noexcept override;

    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const double* input, double* output0, double* output1,
                             int32_t numSamples) noexcept override;
    void processMonoToDualMono(const double* input, double* output0, double* output1,
                               int32_t numSamples) noexcept override;
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processMonoToDualMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;

private:
    std::unique_ptr<Inner> left;
    std::unique_ptr<Inner> right;
    TemporaryBufferHolder<double, 1> inputCopy{512};
    const bool allowMonoToStereo;
};

} // namespace Vantor
