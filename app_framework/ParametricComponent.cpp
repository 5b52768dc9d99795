#include "app_framework/ParametricComponent.h"

#include "app_framework/ParameterCurve.h"

namespace Vantor {

ParametricComponent::Parameter::Parameter(const String& name_, float value_, const ParameterRange<float>& range_)
    : name(name_), value(value_), defaultValue(value_), range(range_)
{}

ParametricComponent::Parameter::Parameter(const String& name_, float value_, const Parameter& declaration)
    : name(name_), value(value_), defaultValue(value_), range(declaration.range), kind(declaration.kind),
      decimals(declaration.decimals), unit(declaration.unit), labels(declaration.labels), flags(declaration.flags)
{}

ParametricComponent::Parameter::Parameter(const Parameter& other)
    : name(other.name), value(other.getValue()), defaultValue(other.defaultValue), range(other.range), kind(other.kind),
      decimals(other.decimals), unit(other.unit), labels(other.labels), flags(other.flags)
{}

ParametricComponent::Parameter& ParametricComponent::Parameter::operator=(const Parameter& other)
{
    if (this != &other) {
        name = other.name;
        setValue(other.getValue());
        defaultValue = other.defaultValue;
        range = other.range;
        kind = other.kind;
        decimals = other.decimals;
        unit = other.unit;
        labels = other.labels;
        flags = other.flags;
    }
    return *this;
}

ParametricComponent::ParametricComponent(int count, float value) : metadata(std::make_unique<MetadataMap>())
{
    for (int i = 0; i < count; ++i)
        parameters.add(new Parameter(String("Parameter ") + String(i, "%d"), value, ParameterRange<float>()));
}

ParametricComponent::ParametricComponent(const ParametricComponent& other)
    : metadata(std::make_unique<MetadataMap>(*other.metadata))
{
    copyFrom(other);
}

ParametricComponent& ParametricComponent::operator=(const ParametricComponent& other)
{
    if (this != &other) {
        parameters.clear();
        // A fresh copy rather than re-inserting into this map, so the bucket count and each chain's order (and with
        // them the order the JSON writer lists the keys in) are those of the source.
        metadata = std::make_unique<MetadataMap>(*other.metadata);
        copyFrom(other);
    }
    return *this;
}

ParametricComponent::~ParametricComponent() = default;

void ParametricComponent::copyFrom(const ParametricComponent& other)
{
    for (const Parameter* parameter : other.parameters)
        parameters.add(new Parameter(*parameter));
}

void ParametricComponent::setParameterValue(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterValue(index, value);
}

void ParametricComponent::setParameterValue(int index, float value) noexcept
{
    if (isValidIndex(index))
        parameterAt(index).setValue(value);
}

void ParametricComponent::setParameterDefaultValue(const String& name, float value)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterDefaultValue(index, value);
}

void ParametricComponent::setParameterDefaultValue(int index, float value)
{
    if (isValidIndex(index))
        parameterAt(index).defaultValue = value;
}

void ParametricComponent::setParameterRange(const String& name, const ParameterRange<float>& range)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterRange(index, range);
}

void ParametricComponent::setParameterRange(int index, const ParameterRange<float>& range)
{
    if (isValidIndex(index))
        parameterAt(index).range = range;
}

void ParametricComponent::setParameterPlainValue(const String& name, float plain)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        setParameterPlainValue(index, plain);
}

void ParametricComponent::setParameterPlainValue(int index, float plain) noexcept
{
    if (!isValidIndex(index))
        return;
    Parameter& parameter = parameterAt(index);
    parameter.setValue(parameter.range.toNormalised(plain));
}

void ParametricComponent::addParameterFlags(const String& name, uint64_t flags)
{
    const int index = indexOfParameter(name);
    if (index >= 0)
        addParameterFlags(index, flags);
}

void ParametricComponent::addParameterFlags(int index, uint64_t flags)
{
    if (isValidIndex(index))
        parameterAt(index).flags |= flags;
}

void ParametricComponent::setMetadataValue(const String& key, const Variant& value)
{
    if (Metadata* record = findMetadata(key))
        record->value = value;
}

void ParametricComponent::setMetadataDefaultValue(const String& key, const Variant& value)
{
    if (Metadata* record = findMetadata(key))
        record->defaultValue = value;
}

void ParametricComponent::addMetadataFlags(const String& key, uint64_t flags)
{
    if (Metadata* record = findMetadata(key))
        record->flags |= flags;
}

void ParametricComponent::resetToDefaults(bool notify)
{
    for (Parameter* parameter : parameters)
        parameter->setValue(parameter->defaultValue);
    for (auto& entry : *metadata)
        entry.value.value = entry.value.defaultValue;
    if (!notify)
        return;
    // Subclasses see every value, also one that did not change, through their own setters.
    for (int i = 0; i < parameters.count(); ++i)
        setParameterValue(i, parameters[i]->getValue());
    for (auto& entry : *metadata) {
        const Variant reset = entry.value.value;
        setMetadataValue(entry.key, reset);
    }
}

void ParametricComponent::storeCurrentAsDefaults()
{
    for (Parameter* parameter : parameters)
        parameter->defaultValue = parameter->getValue();
    for (auto& entry : *metadata)
        entry.value.defaultValue = entry.value.value;
}

void ParametricComponent::addParameter(int index, const String& name, float defaultValue,
                                       const ParameterRange<float>& range)
{
    if (isValidIndex(index))
        parameters.set(index, new Parameter(name, defaultValue, range));
}

void ParametricComponent::addMetadata(const String& key, const Variant& value)
{
    Metadata record;
    record.key = key;
    record.value = value;
    record.defaultValue = value;
    metadata->set(key, record);
}

const ParametricComponent::Parameter& ParametricComponent::getParameter(int index) const noexcept
{
    static const Parameter neutral(String(), 0.0f, ParameterRange<float>());
    return isValidIndex(index) ? *parameters[index] : neutral;
}

int ParametricComponent::indexOfParameter(const String& name) const noexcept
{
    for (int i = 0; i < parameters.count(); ++i)
        if (parameters[i]->name == name)
            return i;
    return -1;
}

float ParametricComponent::getParameterValue(int index) const noexcept
{
    return isValidIndex(index) ? parameters[index]->getValue() : 0.0f;
}

float ParametricComponent::getParameterValue(const String& name) const noexcept
{
    return getParameterValue(indexOfParameter(name));
}

const ParameterRange<float>& ParametricComponent::getParameterRange(int index) const noexcept
{
    return getParameter(index).range;
}

float ParametricComponent::getParameterDefaultPlainValue(int index) const noexcept
{
    const Parameter& parameter = getParameter(index);
    return parameter.range.toPlain(parameter.defaultValue);
}

const ParametricComponent::Metadata& ParametricComponent::getMetadata(const String& key) const
{
    return metadata->get(key);
}

const Variant& ParametricComponent::getMetadataValue(const String& key) const
{
    return metadata->get(key).value;
}

ParametricComponent::Metadata* ParametricComponent::findMetadata(const String& key)
{
    return metadata->containsKey(key) ? &metadata->get(key) : nullptr;
}

} // namespace Vantor
