// The construction steps of Amp2 that build its filters and power stages: the triode pre-stage, the table-driven
// push-pull stage, the input filter, the two reactive filters with their crossfading wrappers and the tone stacks.

#include "models/amp2/Amp2.h"

#include "models/amp2/Amp2PushPullTables.h"
#include "models/amp2/Amp2TubeModels.h"

#include <cmath>

namespace Vantor {

namespace {

// The stage keeps a pointer to its tube record, so the record lives as long as the library.
const TriodeStage::Tube& preStageTube() noexcept
{
    static const TriodeStage::Tube tube{
        Amp2TubeModels::amp2Triode.gridCurrentModel,         Amp2TubeModels::amp2Triode.plateCurrentModel,
        Amp2TubeModels::amp2Triode.tubeData.plateResistance, Amp2TubeModels::amp2Triode.tubeData.capacitance1,
        Amp2TubeModels::amp2Triode.tubeData.capacitance2,    Amp2TubeModels::amp2Triode.tubeData.capacitance3};
    return tube;
}

TriodeStage::Components preStageComponents() noexcept
{
    TriodeStage::Components c;
    c.supplyVoltage = 312.0;
    c.gridResistor = 10000.0;
    c.plateResistor = 100000.0;
    c.cathodeResistor = 1500.0;
    c.loadResistor = 250000.0;
    c.unused5 = 1e12;
    c.unused6 = 0.0;
    c.couplingCapacitor = 2.2e-8;
    c.unused8 = 4e-11;
    c.cathodeBypassCapacitor = 2.2e-8;
    return c;
}

// The quiescent node voltages of the pre-stage with its grid at 0 V.
constexpr TriodeStage::Voltages preStageRest{1.0447806459194317e-15, 203.7262991522961, 1.6241055127155568,
                                             3.21601126312989e-13};

std::unique_ptr<Amp2::ReactiveWrapper> makeReactiveWrapper(Amp2PowerAmpReactive::Position position, float rate,
                                                           Amp2PowerAmpReactive*& filter)
{
    auto owned = std::make_unique<Amp2PowerAmpReactive>(Amp2::reactiveSourceResistance, position, rate);
    filter = owned.get();
    std::unique_ptr<ParametricIIRFilter<double, 8, 2, TDFII, 0>> base(std::move(owned));
    return std::make_unique<Amp2::ReactiveWrapper>(base, 1, 0, 0, 1, 1000.0);
}

// A speaker or master change moves the reactive filters' roots a long way; a slow, late-weighted crossfade hides
// the change of section cascade, while small moves (under 2 rad/s) switch at once.
void setReactiveCrossfade(Amp2::ReactiveWrapper& wrapper) noexcept
{
    wrapper.crossfadePosition = 0.0;
    wrapper.crossfadeLength = static_cast<int32_t>(std::ceil(wrapper.sampleRate * 150.0f / 1000.0f));
    wrapper.sectionStateMode = 2;
    wrapper.crossfadeMode = 2;
    wrapper.rootChangeThreshold = 2.0;
}

} // namespace

void Amp2::createPowerStages()
{
    const double rate = static_cast<double>(getSampleRate());
    triodePreStage = std::make_unique<TriodeStage>();
    triodePreStage->init(preStageTube(), preStageComponents(), rate);
    triodePreStage->setLoadCompensation(true);
    triodePreStage->setInitialVoltages(preStageRest, true);

    pushPullStages = std::make_unique<ParametricPushPullPentodeCoupledStages>(
        Amp2PushPullTables::bothStageParameters(), Amp2PushPullTables::selectedVariant, Amp2PushPullTables::bias,
        Amp2PushPullTables::phaseGain, rate, false);
    Amp2PushPullTables::install(*pushPullStages);
}

void Amp2::createInputAndReactiveFilters()
{
    const float rate = getSampleRate();
    inputFilter = std::make_unique<Amp2InputFilter>(inputSourceResistance, rate);
    preStageFilter = makeReactiveWrapper(Amp2PowerAmpReactive::Position::preStage, rate, preStageReactive);
    postStageFilter = makeReactiveWrapper(Amp2PowerAmpReactive::Position::postStage, rate, postStageReactive);
    setReactiveCrossfade(*preStageFilter);
    setReactiveCrossfade(*postStageFilter);
}

void Amp2::createToneStacks()
{
    const float rate = getSampleRate();
    auto make = [rate] {
        std::unique_ptr<ParametricIIRFilter<double, 8, 4, TDFII, 0>> filter =
            std::make_unique<Amp2CrunchUltraTonestack>(rate);
        return std::make_unique<ToneStackWrapper>(filter, 1, 0, 0, 1, 1000.0);
    };
    ultraToneStack = make();
    crunchToneStack = make();
}

} // namespace Vantor
