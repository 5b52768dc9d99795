#include "models/pedals_effects/Grelvane.h"

#include "dsp/ControlValue.h"

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float defaultValue;
};

constexpr Declaration declarations[Grelvane::numParameters] = {
    {"Status", 1.0f}, {"Drive", 0.0f}, {"Tone", 0.5f}, {"Level", 0.5f}, {"HPF", 0.5f}, {"LPF", 0.5f},
};

// 100 / (2 pi) Hz: the coupling network's corner.
constexpr double dcBlockerCutoffHz = 15.915494309189533;

// The diode pair in the clipper's feedback path, shared read-only by every instance in the process.
const AntiparallelDiodesCurrentModel& diodeModel() noexcept
{
    static const ShockleyAntiparallelDiodesCurrentModel model({2.6565e-15, 7.75, 1.92e-7});
    return model;
}

} // namespace

Grelvane::Grelvane(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters)
{
    const double rate = static_cast<double>(sampleRate);
    inputBuffer.setSampleRate(rate);
    clipper.init(&diodeModel(), rate);
    std::unique_ptr<ParametricIIRFilter<double, 5, 3, TDFII, 0>> filter =
        std::make_unique<GrelvaneLPFToneLevelFilter>(sampleRate);
    toneFilter = std::make_unique<ToneFilter>(filter, 1, 0, 0, 1, 1000.0);
    outputBuffer.setSampleRate(rate);

    bell.sampleRate = sampleRate;
    bell.frequency = 800.0f;
    bell.q = 2.0f;
    bell.gain = 1.1885022f; // +1.5 dB
    bell.outputGain = 1.0f;
    bell.mix = 1.0f;
    bell.type = MatchedBiquadCoefficients::Type::peak;
    bell.update();

    dcBlocker.init(dcBlockerCutoffHz, rate);
    resetDcBlocker();

    for (int32_t index = 0; index < numParameters; ++index)
        addParameter(index, String(declarations[index].name), declarations[index].defaultValue, {});
    applyAllValues();
    // No block runs yet, so the constructing thread takes the tone network's controls.
    toneFilter->publishPendingCoefficients();
}

Grelvane::~Grelvane() = default;

float Grelvane::driveTaper(float x) noexcept
{
    return GrelvaneLPFToneLevelFilter::levelTaper(x);
}

float Grelvane::highPassTaper(float x) noexcept
{
    // 0.20000005 is (1 - 0.9) / 0.5 as formed in single precision; the pot positions were laid out with it.
    return x <= 0.5f ? 1.8f * x : 0.9f + 0.20000005f * (x - 0.5f);
}

void Grelvane::resetDcBlocker() noexcept
{
    // The input buffer rests at 4.5 V; starting the history there lets that level pass as 0.
    dcBlocker.setState(biasVoltage, 0.0, true);
}

void Grelvane::updateDriveAndHighPassCoupling() noexcept
{
    const double d = ControlValue::clampNormalised(getParameterValue(drive));
    const double h = ControlValue::clampNormalised(getParameterValue(highPass));
    clipper.setFeedbackCapacitance(static_cast<float>(1.2e-10 * (1.0 - h) + 4e-11 * d + 1.2e-10));
    inputGain.store(1.0 + 0.25 * (1.0 - h) + 0.25 * d, std::memory_order_relaxed);
}

void Grelvane::applyParameterValue(int index, float value) noexcept
{
    const bool on = ControlValue::isSwitchOn(value);
    value = ControlValue::clampNormalised(value);
    switch (index) {
    case status:
        setProcessingMode(on ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case drive: {
        const float resistance = 47000.0f + 1000000.0f * driveTaper(value);
        clipper.setFeedbackConductance(1.0 / static_cast<double>(resistance));
        updateDriveAndHighPassCoupling();
        break;
    }
    case highPass: {
        const float product = 50.0f * highPassTaper(value);
        const float resistance = static_cast<float>(static_cast<double>(product) * 1000.0 + 1.0);
        clipper.setHighPassConductance(1.0 / static_cast<double>(resistance));
        updateDriveAndHighPassCoupling();
        break;
    }
    case tone:
        toneFilter->setParameter(1, value);
        break;
    case level:
        toneFilter->setParameter(2, value);
        break;
    case lowPass:
        toneFilter->setParameter(0, value);
        break;
    default:
        break;
    }
}

void Grelvane::prepareSampleRate(float rate)
{
    const double fs = static_cast<double>(rate);
    inputBuffer.setSampleRate(fs);
    clipper.setSampleRate(fs);
    outputBuffer.setSampleRate(fs);
    toneFilter->setSampleRate(rate);
    dcBlocker.setSampleRate(fs);
    bell.sampleRate = rate;
    bell.update();
}

void Grelvane::resetState() noexcept
{
    inputBuffer.reset();
    clipper.reset();
    toneFilter->reset();
    dcBlocker.restoreState();
    resetDcBlocker();
    bell.reset();
}

void Grelvane::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    // The input buffer's solve of sample i runs in lockstep with the clipper's solve of sample i - 1: they depend
    // on each other only through finished samples, so each waits on its exponentials and divisions while the other
    // computes. Each solve takes exactly the steps it would take alone.
    if (numSamples > 0) {
        double pending =
            dcBlocker.process(inputBuffer.processSample(input[0] * inputGain.load(std::memory_order_relaxed)));
        for (int32_t i = 1; i < numSamples; ++i) {
            GrelvaneInputBuffer::Solve front =
                inputBuffer.beginSolve(input[i] * inputGain.load(std::memory_order_relaxed));
            GrelvaneClipper::Solve back = clipper.beginSolve(pending);
            bool frontActive = true;
            bool backActive = true;
            while (frontActive && backActive) {
                frontActive = inputBuffer.stepSolve(front);
                backActive = clipper.stepSolve(back);
            }
            while (backActive)
                backActive = clipper.stepSolve(back);
            while (frontActive)
                frontActive = inputBuffer.stepSolve(front);
            output[i - 1] = clipper.finishSolve(back);
            pending = dcBlocker.process(inputBuffer.finishSolve(front));
        }
        output[numSamples - 1] = clipper.processSample(pending);
    }
    // The tone network runs over the block in its section loops (the same arithmetic per sample); a changed tone
    // setting is taken at the block's start.
    toneFilter->processBlock(output, output, numSamples);
    for (int32_t i = 0; i < numSamples; ++i)
        output[i] = bell.processSample(outputBuffer.processSample(output[i] + biasVoltage));
}

} // namespace Vantor
