#include "cabinet/Azimut4.h"

#include "cabinet/Azimut4Core.h"
#include "cabinet/Azimut4Parameters.h"
#include "dsp/CrossfadeBuffers.h"

namespace Vantor {

bool Azimut4::Fader::isCopyReady(Inner& copy) noexcept
{
    if (justWoken) {
        justWoken = false;
        return false;
    }
    return static_cast<Core&>(copy).isResponseCurrent();
}

void Azimut4::Fader::copyWillTakeChanges(Inner& copy) noexcept
{
    // A handler that waits for the idle core is applied with the move, so the fade waits for both rebuilds.
    static_cast<Core&>(copy).takeHandedOverHandler();
    justWoken = true;
}

Azimut4::Azimut4(const IRHandler* handler, float sampleRate)
    : Azimut4(std::make_unique<Core>(handler, sampleRate), handler, sampleRate)
{}

// The first-built core starts idle, the second-built one is heard.
Azimut4::Azimut4(std::unique_ptr<Core> firstCore, const IRHandler* handler, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>(1, 2, sampleRate, String("Azimut4"), numParameters),
      fader(std::make_unique<Core>(handler, sampleRate), std::move(firstCore), crossfadeMs,
            static_cast<int32_t>(CrossfadeCurve::Linear)),
      lastHandler(handler)
{
    cores[0] = &getRunningCore();
    cores[1] = &getIdleCore();
    for (const int32_t index : {xIndex, yIndex, zIndex, wIndex})
        fader.addCrossfadedParameter(index);
    declareAzimut4Parameters(*this);
    applyAllValues();
}

Azimut4::~Azimut4() = default;

Azimut4::Core& Azimut4::getRunningCore() noexcept
{
    return static_cast<Core&>(fader.getCurrent());
}

Azimut4::Core& Azimut4::getIdleCore() noexcept
{
    return static_cast<Core&>(fader.getIdle());
}

void Azimut4::setIRHandler(const IRHandler* handler) noexcept
{
    lastHandler.store(handler, std::memory_order_relaxed);
    // The roles may swap between two reads of them, so the other core is found from the cores themselves.
    Core& running = getRunningCore();
    running.setIRHandler(handler);
    (&running == cores[0] ? *cores[1] : *cores[0]).setIRHandler(handler);
}

void Azimut4::settle()
{
    fader.settle();
    for (Core* core : cores) {
        core->takeHandedOverHandler();
        core->getRadial().runPendingRebuild();
    }
}

bool Azimut4::isSettled() const noexcept
{
    // Only the running core is heard; the idle one takes a new handler when it is next woken for a move.
    const Core& running = static_cast<const Core&>(fader.getCurrent());
    return !fader.isFading() && !fader.isWaitingToFade() && running.isResponseCurrent() &&
           running.getCurrentHandler() == lastHandler.load(std::memory_order_relaxed);
}

void Azimut4::setRebuildsInline(bool inlineRebuilds) noexcept
{
    for (Core* core : cores)
        core->getRadial().setBuildsInline(inlineRebuilds);
}

void Azimut4::setParameterRange(int index, const ParameterRange<float>& range)
{
    // The crossfader only passes normalised values on, so its own copy of the range is left as it is.
    ProgrammableSpecializedAudioProcessor<float>::setParameterRange(index, range);
    fader.getCurrent().setParameterRange(index, range);
    fader.getIdle().setParameterRange(index, range);
}

void Azimut4::applyParameterValue(int index, float value) noexcept
{
    fader.setParameterValue(index, value);
}

void Azimut4::prepareSampleRate(float rate)
{
    fader.setSampleRate(rate);
}

void Azimut4::prepareBlockSize(int32_t size)
{
    if (size > 0)
        fader.setBlockSize(size);
}

void Azimut4::resetState() noexcept
{
    fader.reset();
}

void Azimut4::processMono(const float* input, float* output, int32_t numSamples) noexcept
{
    fader.processMonoFloat(input, output, numSamples);
}

void Azimut4::processMonoToStereo(const float* input, float* output0, float* output1, int32_t numSamples) noexcept
{
    fader.processMonoToStereoFloat(input, output0, output1, numSamples);
}

} // namespace Vantor
