/*
 * Joins each model's description, processor factory and panel factory in one constexpr table, and
 * offers that table together with the editor factory, the look-and-feel hold and the exchange
 * windows as one assembly object. An instance is made by instanceOf, which finds the model's row
 * by plain index, calls the row's own panel and processor factories and moves the results into an
 * Instance. Because the lookup is by index, a compile-time check ties the order of the rows to the
 * model values. The create references at the end give the same instantiations of instanceOf a name
 * for each model that has a module.
 */
#include "assembly/ZelvikProductAssembly.h"

#include "assembly/ZelvikModuleProcessors.h"
#include "product/Model.h"
#include "product/Slot.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/exchange/ZelvikMirrexWindows.h"
#include "ui/panels/Amp1Component.h"
#include "ui/panels/Amp2Component.h"
#include "ui/panels/Amp3Component.h"
#include "ui/panels/BasicCompressorComponent.h"
#include "ui/panels/BioctaverComponent.h"
#include "ui/panels/DigitalDelayComponent.h"
#include "ui/panels/DigitalReverbComponent.h"
#include "ui/panels/GrelvaneComponent.h"
#include "ui/panels/OstrovelComponent.h"
#include "ui/panels/ParametricEqComponent.h"
#include "ui/toolkit/ZelvikLookAndFeel.h"

#include <array>
#include <memory>
#include <utility>

namespace {

using Zelvik::Model;
using Zelvik::SlotKind;
using Instance = ZelvikModule::Instance;

// Gives every panel class a factory of one and the same signature, so that its address fits the
// panel column of a row. Panel must convert to ZelvikModulePanel, as the return turns the derived
// pointer into the base one, and its constructor must accept a null pointer.
template <typename Panel>
std::unique_ptr<ZelvikModulePanel> panelOf()
{
    return std::make_unique<Panel>(nullptr);
}

// Declared ahead of its body because the two depend on each other: moduleRow needs only the
// address, which is already a constant expression here, while the body reads table and so has to
// come after it.
template <Model::Value model>
std::unique_ptr<Instance> instanceOf(const Vantor::String& name);

// A row with a descriptor only: the model cannot be placed, as it has no module yet.
template <Model::Value model>
constexpr ZelvikModuleRow descriptorRow(const char* name, const char* description, const char* searchTags,
                                        uint64_t slotKinds, bool oversampled)
{
    // Designated initialisers have to follow the order in which ZelvikModuleRow declares its
    // fields. The row is flagged enabled even without a module, so the flags don't tell the two
    // kinds of row apart; the null pointers and the parameter count of 0 do.
    return {.model = model,
            .name = name,
            .description = description,
            .searchTags = searchTags,
            .slotKinds = slotKinds,
            .oversampled = oversampled,
            .flags = Model::enabledFlag,
            .type = ZelvikModule::Effect,
            .parameterCount = 0,
            .factory = nullptr,
            .processors = nullptr,
            .panel = nullptr};
}

// A row with a module; its instance factory is made from the model's own processor and panel factories.
template <Model::Value model>
constexpr ZelvikModuleRow moduleRow(const char* name, const char* description, const char* searchTags,
                                    uint64_t slotKinds, bool oversampled, ZelvikModule::Type type,
                                    int32_t parameterCount, ZelvikModule::ProcessorFactory processors,
                                    ZelvikModule::PanelFactory panel)
{
    // Starts from the descriptor row, so the shared columns and the enabled flag are set in one
    // place, and then replaces the five fields that differ for a model with a module. A new column
    // in ZelvikModuleRow needs a value in descriptorRow, and one here only if modules differ in
    // it.
    ZelvikModuleRow row = descriptorRow<model>(name, description, searchTags, slotKinds, oversampled);
    row.type = type;
    row.parameterCount = parameterCount;
    // Naming instanceOf<model> makes the compiler generate it for this model. The same template
    // argument also fills row.model, so a row can't carry another model's factory.
    row.factory = &instanceOf<model>;
    row.processors = processors;
    row.panel = panel;
    return row;
}

namespace P = ZelvikModuleProcessors;

// Every model the product knows, row i for model i. The search tags are shown to users, so they describe the kind
// of device a model is based on, never a maker or a product.
constexpr std::array<ZelvikModuleRow, Model::count> table = {
    moduleRow<Model::BasicCompressor>("Basic Compressor", "Simple Guitar Compressor", "", SlotKind::Stompbox, false,
                                      ZelvikModule::Stompbox, 6, &P::basicCompressor,
                                      &panelOf<BasicCompressorComponent>),
    moduleRow<Model::Sovrelle>("Sovrelle", "Dual Voice Octaver", "", SlotKind::Stompbox, false, ZelvikModule::Stompbox,
                               4, &P::sovrelle, &panelOf<BioctaverComponent>),
    moduleRow<Model::Grelvane>("Grelvane", "Advanced boutique overdrive", "Boutique Overdrive", SlotKind::Stompbox,
                               true, ZelvikModule::Stompbox, 6, &P::grelvane, &panelOf<GrelvaneComponent>),
    moduleRow<Model::Ostrovel>("Ostrovel", "Boutique green overdrive", "Green Overdrive", SlotKind::Stompbox, true,
                               ZelvikModule::Stompbox, 4, &P::ostrovel, &panelOf<OstrovelComponent>),
    moduleRow<Model::Amp3>("Amp 3", "This model is based on a three-channel high-gain rectifier amplifier.",
                           "Rectifier High Gain", SlotKind::Amplifier, true, ZelvikModule::Amplifier, 26, &P::amp3,
                           &panelOf<Amp3Component>),
    moduleRow<Model::Amp2>("Amp 2", "This model is based on a three-channel high-gain amplifier.",
                           "Three Channel High Gain", SlotKind::Amplifier, true, ZelvikModule::Amplifier, 19, &P::amp2,
                           &panelOf<Amp2Component>),
    moduleRow<Model::Amp1>("Amp 1", "This model is based on a two-channel high-gain amplifier.",
                           "Two Channel High Gain", SlotKind::Amplifier, true, ZelvikModule::Amplifier, 16, &P::amp1,
                           &panelOf<Amp1Component>),
    moduleRow<Model::ParametricEq>("Parametric Eq", "Parametric Eq", "", SlotKind::Effect, false, ZelvikModule::Effect,
                                   17, &P::parametricEq, &panelOf<ParametricEqComponent>),
    descriptorRow<Model::Brantiq>("Brantiq", "7 band graphic eq", "Seven Band Graphic Equalizer", SlotKind::Effect,
                                  false),
    moduleRow<Model::DigitalDelay>("Digital Delay", "Stereo Delay with filters and modulation", "", SlotKind::Effect,
                                   false, ZelvikModule::Effect, 14, &P::digitalDelay, &panelOf<DigitalDelayComponent>),
    moduleRow<Model::DigitalReverb>("Digital Reverb", "Stereo Reverb with filters and modulation", "", SlotKind::Effect,
                                    false, ZelvikModule::Effect, 15, &P::digitalReverb,
                                    &panelOf<DigitalReverbComponent>),
};

// Returns at the first row whose model differs from its position. It is constexpr so that the
// static_assert can run it while compiling, with no cost at run time.
constexpr bool rowsFollowTheModels()
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].model != static_cast<int32_t>(i))
            return false;
    return true;
}
// Without this order instanceOf would build from the wrong row. If the rows of Brantiq (8) and
// DigitalDelay (9) were swapped, instanceOf<Model::DigitalDelay> would read row 9, find Brantiq's
// null panel pointer and call it; the check stops the build at i = 8 instead.
static_assert(rowsFollowTheModels(), "row i of the module table is model i");

// The panel first, then processor 0, then processor 1; whatever was made is deleted when a later constructor
// throws.
template <Model::Value model>
std::unique_ptr<Instance> instanceOf(const Vantor::String& name)
{
    // Neither row.panel nor row.processors is tested for null, so this template is only for models
    // whose row comes from moduleRow.
    const ZelvikModuleRow& row = table[static_cast<size_t>(model)];
    std::unique_ptr<ZelvikModulePanel> panel = row.panel();
    // One call returns both processors as a pair, first being processor 0 and second processor 1.
    // The name goes to them alone; the panel was made without it.
    ZelvikModule::Processors processors = row.processors(name);
    return std::make_unique<Instance>(model, std::move(panel), std::move(processors.first),
                                      std::move(processors.second));
}

// Creates the editor and makes it known to the controller before starting its timer, so that no
// tick can come while the controller still lacks this editor. Nothing here keeps ownership of the
// returned pointer.
juce::AudioProcessorEditor* createMainEditor(ZelvikAudioApplication& application)
{
    auto* editor = new ZelvikAudioApplicationEditor(application);
    application.controller.setEditor(editor);
    editor->startTimer(ZelvikAudioApplication::editorTimerIntervalMs);
    return editor;
}

// The shared_ptr<void> hides the type from the holder but remembers how to destroy it: ~Usage runs
// when the last copy goes. Each call makes a Usage of its own, so the caller must keep the result
// for as long as it needs the look-and-feel.
std::shared_ptr<void> holdLookAndFeel()
{
    return std::make_shared<ZelvikLookAndFeel::Usage>();
}

// Unlike table this is const and not constexpr, as its initialiser calls
// ZelvikMirrexWindows::instance(). It may therefore be filled in only during static
// initialisation, and initialisers of static objects in other source files must not count on it.
const ZelvikAssembly assembly{table, &createMainEditor, &holdLookAndFeel, &ZelvikMirrexWindows::instance()};

} // namespace

namespace ZelvikProductAssembly {

// The rows behind this are compile-time constants, so they are in place before any static object's
// constructor runs.
ZelvikModuleTable moduleTable() noexcept
{
    return table;
}

const ZelvikAssembly& get() noexcept
{
    return assembly;
}

} // namespace ZelvikProductAssembly

// The factories under their model names, as the product declares them: the rows' own factories.
ZelvikModule::FactoryFunction& ZelvikModule::createBasicCompressor = instanceOf<Model::BasicCompressor>;
// Each of these references is bound to a function, which is constant initialisation, so they can
// be used at any time. Calling one runs the same function as the factory pointer in the model's
// row.
ZelvikModule::FactoryFunction& ZelvikModule::createSovrelle = instanceOf<Model::Sovrelle>;
ZelvikModule::FactoryFunction& ZelvikModule::createGrelvane = instanceOf<Model::Grelvane>;
ZelvikModule::FactoryFunction& ZelvikModule::createOstrovel = instanceOf<Model::Ostrovel>;
ZelvikModule::FactoryFunction& ZelvikModule::createAmp3 = instanceOf<Model::Amp3>;
ZelvikModule::FactoryFunction& ZelvikModule::createAmp2 = instanceOf<Model::Amp2>;
ZelvikModule::FactoryFunction& ZelvikModule::createAmp1 = instanceOf<Model::Amp1>;
ZelvikModule::FactoryFunction& ZelvikModule::createParametricEq = instanceOf<Model::ParametricEq>;
// Brantiq has no reference before this one: its row holds no panel or processor factory for
// instanceOf to call.
ZelvikModule::FactoryFunction& ZelvikModule::createDigitalDelay = instanceOf<Model::DigitalDelay>;
ZelvikModule::FactoryFunction& ZelvikModule::createDigitalReverb = instanceOf<Model::DigitalReverb>;
