/*
 * Mixes the dry signal with two vocoder voices, one at ratio 2.0 and one at 0.5. Parameter writes
 * land in relaxed atomics, which processMono reads once per block before cutting the block into
 * pieces that fit the scratch buffers. mixPiece then runs just the voices whose gain is above 0
 * and sums the parts into the output. The voices share work when both run, so they are configured,
 * sized and given their rate together.
 */
#include "models/pedals_effects/Bioctaver.h"

#include "dsp/ControlValue.h"

#include <algorithm>

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float defaultValue;
};

// Row order must match the Parameter enum, because the constructor registers row i as parameter i.
constexpr Declaration declarations[Bioctaver::numParameters] = {
    {"Status", 1.0f},
    {"Octave 1 Up", 0.5f},
    {"Octave 1 Down", 0.5f},
    {"Dry", 0.5f},
};

// Both voices need this same setup, since processBlockPair lets them share one analysis of the
// input.
void configureVoice(PhaseLockedVocoder<double>& voice)
{
    voice.setRegionMerging(true);
    voice.setPeakPickingMode(PhaseLockedVocoder<double>::PeakPicking::Bands);
    voice.setMaxRegions(Bioctaver::bandCount);
    const auto lanczos = static_cast<int32_t>(WindowType::Lanczos);
    voice.setAnalysisWindow(lanczos, 1.0);
    voice.setSynthesisWindow(lanczos, 1.0);
}

} // namespace

Bioctaver::Bioctaver(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      upVoice(baseFrameLength, baseHop, baseZeroPadding, sampleRate),
      downVoice(baseFrameLength, baseHop, baseZeroPadding, sampleRate)
{
    configureVoice(upVoice);
    configureVoice(downVoice);
    upVoice.setRatio(2.0);
    downVoice.setRatio(0.5);
    upVoice.setMaximumBlockSize(scratch.capacity);
    downVoice.setMaximumBlockSize(scratch.capacity);

    for (int32_t index = 0; index < numParameters; ++index)
        addParameter(index, String(declarations[index].name), declarations[index].defaultValue, {});
    applyAllValues();
}

Bioctaver::~Bioctaver() = default;

void Bioctaver::prepareSampleRate(float rate)
{
    upVoice.setSampleRate(rate);
    downVoice.setSampleRate(rate);
}

void Bioctaver::prepareBlockSize(int32_t size)
{
    // The scratch buffers are resized first because the voices take their limit from scratch.size;
    // a size of 0 or less becomes 1.
    scratch.resize(std::max<int32_t>(size, 1));
    upVoice.setMaximumBlockSize(scratch.size);
    downVoice.setMaximumBlockSize(scratch.size);
}

void Bioctaver::resetState() noexcept
{
    upVoice.reset();
    downVoice.reset();
}

void Bioctaver::applyParameterValue(int index, float value) noexcept
{
    // A NaN or out-of-range value is read as the nearest end of the range, so no gain leaves 0 .. 1.
    const double level = static_cast<double>(ControlValue::clampNormalised(value));
    switch (index) {
    case status:
        setProcessingMode(ControlValue::isSwitchOn(value) ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case octaveUp:
        upGain.store(level, std::memory_order_relaxed);
        break;
    case octaveDown:
        downGain.store(level, std::memory_order_relaxed);
        break;
    case dry:
        dryGain.store(level, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Bioctaver::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    const double dryLevel = dryGain.load(std::memory_order_relaxed);
    const double upLevel = upGain.load(std::memory_order_relaxed);
    const double downLevel = downGain.load(std::memory_order_relaxed);
    // At least 1, so the loop below advances on each pass. With a scratch size of 512, a block of
    // 1200 samples runs as 512, 512 and 176.
    const int32_t piece = std::max<int32_t>(scratch.size, 1);
    for (int32_t offset = 0; offset < numSamples; offset += piece)
        mixPiece(input + offset, output + offset, std::min(piece, numSamples - offset), dryLevel, upLevel, downLevel);
}

void Bioctaver::mixPiece(const double* input, double* output, int32_t numSamples, double dryLevel, double upLevel,
                         double downLevel) noexcept
{
    // The voices write to scratch and output is filled last, so input and output may be the same
    // buffer.
    double* dryBuffer = scratch.buffers[0];
    double* upBuffer = scratch.buffers[1];
    double* downBuffer = scratch.buffers[2];
    if (dryLevel > 0.0)
        std::copy(input, input + numSamples, dryBuffer);
    // Both voices frame the same input alike, so while both run they share each frame's transform and regions.
    if (upLevel > 0.0 && downLevel > 0.0)
        upVoice.processBlockPair(downVoice, input, upBuffer, downBuffer, numSamples);
    else if (upLevel > 0.0)
        upVoice.processBlock(input, upBuffer, numSamples);
    else if (downLevel > 0.0)
        downVoice.processBlock(input, downBuffer, numSamples);
    // A part with gain 0 was not written for this piece and its buffer may hold old samples, so
    // the same tests as above guard each sum. With all three gains at 0 the output is silence.
    for (int32_t i = 0; i < numSamples; ++i) {
        double sum = 0.0;
        if (dryLevel > 0.0)
            sum += dryLevel * dryBuffer[i];
        if (upLevel > 0.0)
            sum += upLevel * upBuffer[i];
        if (downLevel > 0.0)
            sum += downLevel * downBuffer[i];
        output[i] = sum;
    }
}

} // namespace Vantor
