#include "models/pedals_effects/Ostrovel.h"

#include "dsp/ControlValue.h"

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float defaultValue;
};

constexpr Declaration declarations[Ostrovel::numParameters] = {
    {"Status", 1.0f},
    {"Overdrive", 0.0f},
    {"Tone", 0.5f},
    {"Balance", 0.5f},
};

constexpr double minimumFeedbackResistance = 51000.0;
constexpr double groundLegResistance = 4700.0;
constexpr double groundLegCapacitance = 4.7e-8;
constexpr double feedbackCapacitance = 5.1e-11;

// The diode pair in the clipper's feedback path, shared read-only by every instance in the process.
const AntiparallelDiodesCurrentModel& diodeModel() noexcept
{
    static const ShockleyAntiparallelDiodesCurrentModel model({2.1168127999999996e-8, 17.515068693721172, 1.92e-7});
    return model;
}

} // namespace

Ostrovel::Ostrovel(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters), inputBuffer(sampleRate),
      tableRate(static_cast<double>(sampleRate))
{
    clipper.init(&diodeModel(), minimumFeedbackResistance, groundLegResistance, groundLegCapacitance,
                 feedbackCapacitance, static_cast<double>(sampleRate));
    std::unique_ptr<ParametricIIRFilter<double, 5, 2, TDFII, 0>> filter =
        std::make_unique<OstrovelToneLevelOutputBuffer>(sampleRate);
    toneFilter = std::make_unique<ToneFilter>(filter, 1, 0, 0, 1, 1000.0);

    for (int32_t index = 0; index < numParameters; ++index)
        addParameter(index, String(declarations[index].name), declarations[index].defaultValue, {});
    applyAllValues();
    // No block runs yet, so the constructing thread takes the resistance and the tone network's controls.
    clipperResistance = feedbackResistance.load(std::memory_order_relaxed);
    clipper.setResistance(clipperResistance);
    publishSolutionTable();
    solutionTables.update();
    clipper.setSolutionTable(&solutionTables.readSlot());
    toneFilter->publishPendingCoefficients();
}

void Ostrovel::publishSolutionTable() noexcept
{
    if (buildingTable.exchange(true, std::memory_order_acquire))
        return;
    for (;;) {
        const double resistance = feedbackResistance.load(std::memory_order_relaxed);
        const double rate = tableRate.load(std::memory_order_relaxed);
        clipper.buildSolutionTable(solutionTables.writeSlot(), resistance, rate);
        solutionTables.publish();
        buildingTable.store(false, std::memory_order_release);
        const bool current = feedbackResistance.load(std::memory_order_relaxed) == resistance &&
                             tableRate.load(std::memory_order_relaxed) == rate;
        if (current || buildingTable.exchange(true, std::memory_order_acquire))
            return;
    }
}

Ostrovel::~Ostrovel() = default;

double Ostrovel::feedbackResistanceFor(float x) noexcept
{
    const float fraction = x / (5.5f - 4.5f * x);
    return minimumFeedbackResistance + 1000000.0 * static_cast<double>(fraction);
}

void Ostrovel::applyParameterValue(int index, float value) noexcept
{
    const bool on = ControlValue::isSwitchOn(value);
    value = ControlValue::clampNormalised(value);
    switch (index) {
    case status:
        setProcessingMode(on ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case overdrive: {
        const double resistance = feedbackResistanceFor(value);
        if (feedbackResistance.exchange(resistance, std::memory_order_relaxed) != resistance)
            publishSolutionTable();
        break;
    }
    case tone:
        toneFilter->setParameter(0, value);
        break;
    case balance:
        toneFilter->setParameter(1, value);
        break;
    default:
        break;
    }
}

void Ostrovel::prepareSampleRate(float rate)
{
    inputBuffer.setSampleRate(rate);
    clipper.setSampleRate(static_cast<double>(rate));
    if (tableRate.exchange(static_cast<double>(rate), std::memory_order_relaxed) != static_cast<double>(rate))
        publishSolutionTable();
    // No block runs while the rate is prepared, so this thread takes the table in the audio thread's place.
    if (solutionTables.update())
        clipper.setSolutionTable(&solutionTables.readSlot());
    toneFilter->setSampleRate(rate);
}

void Ostrovel::resetState() noexcept
{
    inputBuffer.reset();
    clipper.reset();
    toneFilter->reset();
}

void Ostrovel::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    if (solutionTables.update())
        clipper.setSolutionTable(&solutionTables.readSlot());
    const double resistance = feedbackResistance.load(std::memory_order_relaxed);
    if (resistance != clipperResistance) {
        clipperResistance = resistance;
        clipper.setResistance(resistance);
    }
    clipper.processBlock(input, output, numSamples, [this](double x) noexcept { return inputBuffer.processSample(x); });
    // The tone network runs over the block in its section loops: the same arithmetic per sample as one sample at a
    // time, without a pass through every section's bookkeeping per sample. A changed tone or level setting is
    // taken at the block's start.
    toneFilter->processBlock(output, output, numSamples);
}

} // namespace Vantor
