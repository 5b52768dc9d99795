/*
 * Builds seven variants of a push-pull pentode stage from a table of tube constants and runs audio
 * through the selected one. Each variant owns two tubes, scaled slightly apart, whose models are
 * handed by pointer to its coupled stages. The constructor creates all variants and then primes
 * their operating points. Rate changes and resets go to every variant, while a block touches only
 * the selected one. Priming and processing both use the bias plus the variant's offset as
 * quiescent grid input, so the two sums must stay the same.
 */
#include "dsp/ParametricPushPullPentodeCoupledStages.h"

#include <algorithm>

namespace Vantor {

namespace {

struct NominalTube
{
    // mu and ex feed both the plate and the screen model; kg2 is the divisor of the screen
    // current.
    double mu, ex, kg1, kg2, kp, kvb;
    double plateResistance, gridCathodeCapacitance, gridPlateCapacitance, thirdCapacitance;
    double biasOffset;
};

// Rows follow the field order of NominalTube, and the row number is the variant index. The
// constructor reads variantCount rows, so the table and that constant must change together.
constexpr NominalTube nominalTubes[7] = {
    {11.0, 1.35, 650.0, 4200.0, 60.0, 24.0, 4700.0, 2.3e-12, 2.4e-12, 9e-13, 0.0},
    {8.7, 1.35, 1460.0, 4500.0, 48.0, 12.0, 4700.0, 2.3e-12, 2.4e-12, 9e-13, 0.0},
    {8.8, 1.35, 730.0, 4200.0, 32.0, 16.0, 4700.0, 2.3e-12, 2.4e-12, 9e-13, -12.0},
    {12.49, 1.487, 1058.5, 4500.0, 56.64, 19.4, 4700.0, 1.65e-11, 1e-12, 9e-12, 8.0},
    {21.29, 1.24, 401.7, 4500.0, 111.04, 17.9, 4700.0, 1e-11, 6e-13, 5.1e-12, 0.0},
    {12.67, 1.198, 915.0, 4500.0, 38.07, 30.2, 1000.0, 1.4e-11, 8.5e-13, 1.2e-11, 0.0},
    {8.45, 1.247, 642.5, 4500.0, 48.92, 20.9, 16000.0, 1.5e-11, 1e-11, 1.3e-12, 0.0},
};

constexpr double gridScale = 0.0003263;
constexpr double gridSharpness = 11.99;
constexpr double gridExponent = 1.156;

// Every constant of a variant, grid law included, is scaled; only the bias offset is not.
constexpr double firstTubeScale = 1.025;
// With mu 11.0 the pair gets 11.275 and 10.725. Exponents are scaled as well, so the currents of
// the two tubes do not differ by a fixed percentage.
constexpr double secondTubeScale = 0.975;

} // namespace

struct ParametricPushPullPentodeCoupledStages::Variant
{
    // One tube's three models and its record, built from the nominal constants times scale.
    struct Tube
    {
        // The record stores the addresses of this object's own models, so a Tube must stay where
        // it was built; a copy would still point at the models of its source.
        Tube(const NominalTube& n, double scale)
            : plate({n.mu * scale, n.ex * scale, n.kg1 * scale, n.kg2 * scale, n.kp * scale, n.kvb * scale, 0.0}),
              screen({n.mu * scale, n.ex * scale, n.kg2 * scale}),
              grid({gridScale * scale, gridSharpness * scale, gridExponent * scale, 0.0}),
              record{&grid,
                     &screen,
                     &plate,
                     n.plateResistance * scale,
                     n.gridCathodeCapacitance * scale,
                     n.gridPlateCapacitance * scale,
                     n.thirdCapacitance * scale}
        {}

        KorenPentodePlateCurrentModel plate;
        KorenPentodeScreenCurrentModel screen;
        ZoelzerPentodeGridCurrentModel grid;
        PentodeTube record;
    };

    Variant(const NominalTube& n, const std::array<PentodeStageParameters, 2>& parameters, double rate,
            bool buildTables)
        : first(n, firstTubeScale), second(n, secondTubeScale), pair{&first.record, &second.record},
          stages(pair, parameters, rate, buildTables), biasOffset(n.biasOffset)
    {}

    bool hasTables() const noexcept
    {
        const auto& a = stages.getFirstStage();
        const auto& b = stages.getSecondStage();
        return a.getTransferTableA() && a.getTransferTableB() && b.getTransferTableA() && b.getTransferTableB();
    }

    // Declaration order matters: pair takes the addresses of both records and stages is built from
    // pair, so the tubes must come first. Holding each Variant through a unique_ptr keeps these
    // addresses fixed.
    Tube first;
    Tube second;
    PentodeTubePair pair;
    PushPullPentodeCoupledStages stages;
    double biasOffset;
};

ParametricPushPullPentodeCoupledStages::ParametricPushPullPentodeCoupledStages(
    const std::array<PentodeStageParameters, 2>& parameters, int selected, double biasVoltage, double gain, double rate,
    bool buildTables)
    : sampleRate(rate), bias(biasVoltage), phaseGain(gain), variantIndex(std::clamp(selected, 0, variantCount - 1))
{
    for (int i = 0; i < variantCount; ++i)
        variants[i] = std::make_unique<Variant>(nominalTubes[i], parameters, rate, buildTables);
    updateOperatingPoints();
}

ParametricPushPullPentodeCoupledStages::~ParametricPushPullPentodeCoupledStages() = default;

PushPullPentodeCoupledStages& ParametricPushPullPentodeCoupledStages::getVariant(int i) noexcept
{
    // The index is not checked; it must be 0 to 6.
    return variants[static_cast<std::size_t>(i)]->stages;
}

double ParametricPushPullPentodeCoupledStages::getBiasOffset(int i) const noexcept
{
    return variants[static_cast<std::size_t>(i)]->biasOffset;
}

void ParametricPushPullPentodeCoupledStages::updateOperatingPoints() noexcept
{
    for (auto& variant : variants) {
        // Only variants with all four transfer tables are primed, which lets the constructor call
        // this even when tables are installed later.
        if (!variant->hasTables())
            continue;
        // With a bias of -40 V, variant 2 is primed at -52 V and variant 3 at -32 V.
        const double quiescent = bias + variant->biasOffset;
        variant->stages.setOperatingPoint(quiescent, quiescent);
    }
}

void ParametricPushPullPentodeCoupledStages::setSampleRate(double rate) noexcept
{
    sampleRate = rate;
    for (auto& variant : variants)
        variant->stages.setSampleRate(rate);
}

void ParametricPushPullPentodeCoupledStages::reset() noexcept
{
    for (auto& variant : variants)
        variant->stages.reset();
}

void ParametricPushPullPentodeCoupledStages::processBlock(const double* input, double* output, int count) noexcept
{
    // The constructor clamps variantIndex and nothing changes it later, so it needs no check here.
    Variant& variant = *variants[static_cast<std::size_t>(variantIndex)];
    const double quiescent = bias + variant.biasOffset;
    if (count > 0)
        variant.stages.processBlock(input, output, count, quiescent, phaseGain);
}

} // namespace Vantor
