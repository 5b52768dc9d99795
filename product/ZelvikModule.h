#pragma once

#include "core/OwnedPointersArray.h"
#include "core/String.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>
#include <memory>

class ZelvikModulePanel;

/** A model that the user can place in a slot of the chain: its identity, kind, display name and the factory that
    builds live copies of it (instances: a panel and two processors). The factories of the product's models are
    made from the rows of the module table (ZelvikModuleTable.h), which the assembly layer puts together from the
    models' processors and the user interface's panels; the product itself knows a panel only as a
    ZelvikModulePanel.

    The factories do more than construct: several adjust parameter ranges, starting values and parameter flags of
    the processors, and these adjustments are part of what each model is. Processor 0 of an instance is the
    reference copy outside the audio path: its program is what gets stored, its flags decide what is locked and its
    values are what the host parameters show. Flags are therefore added to processor 0 only.

    Message thread: modules are registered and instances built and deleted there.
*/
class ZelvikModule
{
public:
    /** The kind of slot a module serves. No module is registered as Cabinet. */
    enum Type : int32_t
    {
        Stompbox = 0,
        Amplifier = 1,
        Cabinet = 2,
        Effect = 3
    };

    class Instance;
    using Processor = Vantor::ProgrammableSpecializedAudioProcessor<double>;

    /** Builds a new instance whose processors are both named after the module name given; the caller owns it. A
        constructor's failure propagates, and whatever was built so far is deleted. Allocates. */
    using FactoryFunction = std::unique_ptr<Instance>(const Vantor::String& name);
    using Factory = FactoryFunction*;

    /** The two processors of a new instance, both named after the module. */
    struct Processors
    {
        std::unique_ptr<Processor> first;
        std::unique_ptr<Processor> second;
    };
    /** Builds the two processors of one model, with the model's adjustments of ranges, starting values and flags.
        A constructor's failure propagates, and whatever was built so far is deleted. Allocates. */
    using ProcessorFactory = Processors (*)(const Vantor::String& name);
    /** Builds the panel of one model, attached to no application editor. Allocates. */
    using PanelFactory = std::unique_ptr<ZelvikModulePanel> (*)();

    /** Parameter flag: the parameter is left out of program JSON. */
    static constexpr uint64_t notStoredFlag = 2;
    /** Parameter flag: the parameter is locked (the component refuses new values; host changes are ignored). */
    static constexpr uint64_t lockedFlag = 4;

    /** Stores the four fields; the name shares the given text. */
    ZelvikModule(int32_t model, Type type, const Vantor::String& name, Factory factory);

    /** The factory's instance for this module's own name. */
    std::unique_ptr<Instance> createInstance() const;

    /** The factories of the models, one each; model 8 has none. Every processor is built at 44100 Hz and prepared at
        the running rate when the chain places it; every panel gets no application editor. Each builds its table
        row's panel, then its processors, and is that row's factory (the assembly layer binds the names with the
        table): `ZelvikModule::createAmp1(name)` builds an instance, `&ZelvikModule::createAmp1` is the row's
        Factory. */
    static FactoryFunction& createBasicCompressor;
    static FactoryFunction& createSovrelle;
    static FactoryFunction& createGrelvane;
    static FactoryFunction& createOstrovel;
    static FactoryFunction& createAmp3;
    static FactoryFunction& createAmp2;
    static FactoryFunction& createAmp1;
    static FactoryFunction& createParametricEq;
    static FactoryFunction& createDigitalDelay;
    static FactoryFunction& createDigitalReverb;

    /** A Zelvik::Model::Value. */
    int32_t model;
    Type type;
    /** The model's display name; both processors of an instance carry it, and the controller finds modules by it. */
    Vantor::String name;
    Factory factory;
};

/** One live module: the model's panel and the two processors the chain runs (processor 0 in the left or only path,
    processor 1 in the right or stereo paths). It owns all three from the moment its constructor starts; deleting it
    deletes processor 0, then processor 1, then the panel. Message thread.
*/
class ZelvikModule::Instance
{
public:
    /** Takes ownership, then prepares the panel: binding to listed components (mode 1), its list emptied, then
        processor 0's and processor 1's programmable parts added in that order. When the preparation throws, the
        processors and then the panel are deleted before the exception leaves. Allocates. */
    Instance(int32_t model, std::unique_ptr<ZelvikModulePanel> editor, std::unique_ptr<Processor> processor0,
             std::unique_ptr<Processor> processor1);

    /** Deletes processor 0, processor 1, then the panel. */
    ~Instance();

    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    /** The panel, owned; never null. */
    ZelvikModulePanel* getEditor() const noexcept { return editor.get(); }
    /** Processor 0 or 1, owned; null for any other index. */
    Processor* getProcessor(int index) const noexcept;
    /** The model (a Zelvik::Model::Value). */
    int32_t getModel() const noexcept { return model; }

private:
    // Declared first so that it goes last.
    std::unique_ptr<ZelvikModulePanel> editor;
    /** Always exactly two processors, owned; capacity 16. */
    Vantor::OwnedPointersArray<Processor> processors{16};
    int32_t model;
};
