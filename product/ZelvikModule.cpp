#include "product/ZelvikModule.h"

#include "product/ZelvikModulePanel.h"

#include <utility>

namespace {

using Processor = ZelvikModule::Processor;

} // namespace

ZelvikModule::ZelvikModule(int32_t model_, Type type_, const Vantor::String& name_, Factory factory_)
    : model(model_), type(type_), name(name_), factory(factory_)
{}

std::unique_ptr<ZelvikModule::Instance> ZelvikModule::createInstance() const
{
    return factory(name);
}

ZelvikModule::Instance::Instance(int32_t model_, std::unique_ptr<ZelvikModulePanel> editor_,
                                 std::unique_ptr<Processor> processor0, std::unique_ptr<Processor> processor1)
    : editor(std::move(editor_)), model(model_)
{
    // The array has room for both, so storing them cannot fail; from here on the members own everything, and a
    // throwing preparation below destroys the processors and then the panel.
    processors.add(processor0.release());
    processors.add(processor1.release());
    editor->setBindingMode(Vantor::juce_ext::AudioProcessorEditor::componentBinding);
    editor->removeAllProgrammableComponents();
    editor->addProgrammableComponent(processors[0]);
    editor->addProgrammableComponent(processors[1]);
}

ZelvikModule::Instance::~Instance()
{
    // The panel holds plain pointers to the processors' programmable parts and does not use them when it goes.
    processors.clear();
    editor.reset();
}

Processor* ZelvikModule::Instance::getProcessor(int index) const noexcept
{
    if (index < 0 || index >= processors.count())
        return nullptr;
    return processors[index];
}
