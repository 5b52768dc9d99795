/*
 * Keeps the state of a preset and moves it to and from JSON. Text comes in by two routes:
 * fromVariant builds a new program from the parameters the text lists, while fromJSON updates an
 * existing program by name and offers unmatched entries to a handler. Both pass parameter values
 * through unitValue. The value setters raise `modified` when a value differs; copying, resetting,
 * storing defaults and a successful load clear it. The read-only flag blocks changes of name and
 * defaults but not of current values, so a read-only program can be edited and then reset.
 */
#include "app_framework/Program.h"

namespace Vantor {
namespace {

// Program texts come from banks and shared presets that other people wrote. A normalised value outside 0..1 has no
// meaning to any processor, so it is clamped where it enters, in double precision before the narrowing to float
// (a huge number would not fit a float).
float unitValue(const Variant& number) noexcept
{
    const double value = number.toDouble();
    // Written as a negated comparison so that a NaN, which fails every ordering test, also ends up
    // as 0. For example -3 gives 0, 0.25 stays 0.25 and 1.7 gives 1.
    if (!(value > 0.0))
        return 0.0f;
    return value < 1.0 ? static_cast<float>(value) : 1.0f;
}

// A "Parameters" element counts when it is an object whose first member has a name and a number.
bool readParameterEntry(const Variant& element, String& name, float& value)
{
    // The expected shape is {"Cutoff": 0.25}: the member's name is the parameter's name. Further
    // members of the same object are ignored. The count is tested first because the code below
    // reads member 0.
    if (!element.isObject() || element.asObject().count() == 0)
        return false;
    const VariantObject& members = element.asObject();
    const Variant& number = members.getPropertyValue(0);
    if (members.getPropertyName(0).isNull() || !number.isNumber())
        return false;
    name = members.getPropertyName(0);
    value = unitValue(number);
    return true;
}

String stringOr(const Variant& value, const String& otherwise)
{
    return value.isString() ? value.getString() : otherwise;
}

} // namespace

Program::Program(const String& name_, int numParameters, const String& model_, const String& author_)
    : ParametricComponent(numParameters, 0.5f), model(model_), name(name_), author(author_)
{}

// `modified` is left out of the list, so its in-class initialiser makes it false: a copy starts
// without unsaved changes even when its source has some.
Program::Program(const Program& other)
    : ParametricComponent(other), model(other.model), name(other.name), author(other.author), readOnly(other.readOnly),
      temporary(other.temporary), copyable(other.copyable), bank(other.bank), version(other.version)
{}

Program& Program::operator=(const Program& other)
{
    if (this == &other)
        return *this;
    // A hand-written assignment does not assign the base by itself; without this call the
    // parameters and metadata would keep their old values.
    ParametricComponent::operator=(other);
    model = other.model;
    name = other.name;
    author = other.author;
    readOnly = other.readOnly;
    copyable = other.copyable;
    bank = other.bank;
    version = other.version;
    temporary = other.temporary;
    modified.store(false, std::memory_order_relaxed);
    return *this;
}

Program Program::fromVariant(const Variant& json)
{
    // Errors are reported through the returned program, not through a Result, so a caller has to
    // recognise the "Error" program without parameters.
    if (!json.isObject())
        return Program("Error", 0, String(), String());
    const VariantObject& root = json.asObject();
    const Variant& programName = root.getProperty("Name");
    const Variant& entries = root.getProperty("Parameters");
    if (!programName.isString() || !entries.isArray())
        return Program("Error", 0, String(), String());

    const Array<Variant>& elements = entries.asArray();
    // One placeholder is requested per array element, readable or not, so that the loop index
    // below is the element's position in the array. For an unreadable element addParameter is not
    // called.
    Program program(programName.getString(), elements.count(), stringOr(root.getProperty("Model"), String()),
                    stringOr(root.getProperty("Author"), String()));
    program.readAttributes(root.getProperty("Attributes"));
    for (int i = 0; i < elements.count(); ++i) {
        String parameterName;
        float value = 0.0f;
        if (readParameterEntry(elements[i], parameterName, value))
            program.addParameter(i, parameterName, value, ParameterRange<float>());
    }
    const Variant& metadata = root.getProperty("Metadata");
    // Metadata of another type is passed over here, whereas fromJSON treats it as a failure unless
    // it is void.
    if (metadata.isObject()) {
        const VariantObject& members = metadata.asObject();
        for (int i = 0; i < members.count(); ++i)
            program.addMetadata(members.getPropertyName(i), members.getPropertyValue(i));
    }
    return program;
}

// The name is assigned directly because setName would ignore it while the copy still carries the
// read-only flag of its source. The bank and version of the source stay in place; the overload
// below replaces them.
Program Program::createUserCopy(const String& newName, const Program& source)
{
    Program copy(source);
    copy.name = newName;
    copy.readOnly = false;
    copy.temporary = false;
    copy.copyable = true;
    copy.ParametricComponent::storeCurrentAsDefaults();
    copy.modified.store(false, std::memory_order_relaxed);
    return copy;
}

Program Program::createUserCopy(const String& newName, const Program& source, const String& newBank, int32_t newVersion)
{
    Program copy = createUserCopy(newName, source);
    copy.setBank(newBank, newVersion);
    return copy;
}

void Program::setName(const String& newName)
{
    if (!readOnly)
        name = newName;
}

// Works on read-only programs too and does not raise `modified`: a ProgramBank uses it to stamp
// its programs whenever its own name or version changes.
void Program::setBank(const String& newBank, int32_t newVersion)
{
    bank = newBank;
    version = newVersion;
}

void Program::setParameterValuesFrom(const Program& other)
{
    for (int i = 0; i < other.getNumParameters(); ++i) {
        const Parameter& parameter = other.getParameter(i);
        // Matching is by name, so the two programs may order their parameters differently. With A
        // and B here and B and C in `other`, only B is written.
        if (indexOfParameter(parameter.name) >= 0)
            setParameterValue(parameter.name, parameter.getValue());
    }
    for (const auto& entry : other.getMetadataMap())
        if (hasMetadata(entry.key))
            setMetadataValue(entry.key, entry.value.value);
}

void Program::setParameterValue(int index, float value) noexcept
{
    // An index outside the parameter list is ignored, which also covers a -1 from a failed name
    // lookup.
    if (!isValidIndex(index))
        return;
    Parameter& parameter = parameterAt(index);
    if (!(parameter.getValue() == value)) {
        parameter.setValue(value);
        setModified();
    }
}

void Program::setParameterDefaultValue(int index, float value)
{
    if (!readOnly)
        ParametricComponent::setParameterDefaultValue(index, value);
}

void Program::setMetadataValue(const String& key, const Variant& value)
{
    // An unknown key is ignored; this method never creates a record.
    Metadata* record = findMetadata(key);
    if (record != nullptr && record->value != value) {
        record->value = value;
        setModified();
    }
}

void Program::setMetadataDefaultValue(const String& key, const Variant& value)
{
    if (!readOnly)
        ParametricComponent::setMetadataDefaultValue(key, value);
}

void Program::resetToDefaults(bool notify)
{
    ParametricComponent::resetToDefaults(notify);
    // Cleared after the base reset, so a flag raised while the values are being restored does not
    // survive. storeCurrentAsDefaults uses the same order.
    modified.store(false, std::memory_order_relaxed);
}

void Program::storeCurrentAsDefaults()
{
    if (readOnly)
        return;
    ParametricComponent::storeCurrentAsDefaults();
    modified.store(false, std::memory_order_relaxed);
}

// Members of `object` that are not set here stay as they are. The temporary and modified states
// are not written, so they cannot be restored from the text.
void Program::toJSON(Variant& object) const
{
    if (!object.isObject())
        object = Variant(Variant::Type::Object);
    VariantObject& members = object.asObject();
    members.setProperty("Model", Variant(model));
    members.setProperty("Name", Variant(name));
    members.setProperty("Author", Variant(author));

    VariantObject attributes;
    attributes.setProperty("Read Only", Variant(readOnly));
    attributes.setProperty("Copyable", Variant(copyable));
    attributes.setProperty("Bank", Variant(bank));
    attributes.setProperty("Version", Variant(version));
    members.setProperty("Attributes", Variant(attributes));

    Variant entries(Variant::Type::Array);
    for (int i = 0; i < getNumParameters(); ++i) {
        const Parameter& parameter = getParameter(i);
        // The entry is left out altogether, so a later fromJSON finds no value for it and leaves
        // the parameter as it is in the receiving program.
        if ((parameter.flags & notStoredFlag) != 0)
            continue;
        VariantObject entry;
        // Widening a float to double is exact, and narrowing that double again in unitValue gives
        // back the same float for values in 0..1.
        entry.setProperty(parameter.name, Variant(static_cast<double>(parameter.getValue())));
        entries.asArray().add(Variant(entry));
    }
    members.setProperty("Parameters", entries);

    // The count includes records flagged notStoredFlag. When all records are flagged an empty
    // "Metadata" object is written, which both readers accept.
    if (getMetadataMap().count() > 0) {
        VariantObject stored;
        for (const auto& entry : getMetadataMap())
            if ((entry.value.flags & notStoredFlag) == 0)
                stored.setProperty(entry.key, entry.value.value);
        members.setProperty("Metadata", Variant(stored));
    }
}

// A value that is not an object changes nothing. In an object, a missing or wrongly typed member
// resets its field to the default, except "Bank", which keeps the current text. Reading
// {"Version": 3} into a read-only program gives version 3, writable, copyable, with the bank
// unchanged.
void Program::readAttributes(const Variant& attributes)
{
    if (!attributes.isObject())
        return;
    const VariantObject& members = attributes.asObject();
    const Variant& readOnlyValue = members.getProperty("Read Only");
    const Variant& copyableValue = members.getProperty("Copyable");
    const Variant& bankValue = members.getProperty("Bank");
    const Variant& versionValue = members.getProperty("Version");
    readOnly = readOnlyValue.isBool() ? readOnlyValue.getBool() : false;
    copyable = copyableValue.isBool() ? copyableValue.getBool() : true;
    if (bankValue.isString())
        bank = bankValue.getString();
    version = versionValue.isInt() ? versionValue.getInt() : 0;
}

// Order matters on failure: model, author and attributes are taken before "Parameters" is checked,
// the name after it. Parameters and metadata which the text does not mention keep their values and
// defaults.
Result Program::fromJSON(const Variant& json, UnknownEntryHandler* handler)
{
    if (!json.isObject())
        return Result::failure("JSON root is not an Object.");
    const VariantObject& root = json.asObject();
    const Variant& programName = root.getProperty("Name");
    if (!programName.isString())
        return Result::failure("Program Name not valid.");

    model = stringOr(root.getProperty("Model"), model);
    author = stringOr(root.getProperty("Author"), author);
    readAttributes(root.getProperty("Attributes"));

    const Variant& entries = root.getProperty("Parameters");
    if (!entries.isArray())
        return Result::failure("Parameters array not valid.");
    name = programName.getString();

    for (const Variant& element : entries.asArray()) {
        String parameterName;
        float value = 0.0f;
        if (!readParameterEntry(element, parameterName, value))
            continue;
        const int index = indexOfParameter(parameterName);
        if (index >= 0) {
            // The record is written directly instead of through the setters: readAttributes may
            // just have made this program read-only, and setParameterDefaultValue would then do
            // nothing.
            Parameter& parameter = parameterAt(index);
            parameter.setValue(value);
            parameter.defaultValue = value;
        } else if (handler != nullptr) {
            // `unknown` lives only for the duration of the call, so a handler that needs the entry
            // later has to copy it. Because the program is passed along, a handler can carry an
            // old entry over to a parameter that exists now.
            const Parameter unknown(parameterName, value, ParameterRange<float>());
            handler->onUnknownParameter(*this, unknown);
        }
    }

    const Variant& metadata = root.getProperty("Metadata");
    if (!metadata.isVoid()) {
        if (!metadata.isObject())
            return Result::failure("Metadata object not valid.");
        const VariantObject& members = metadata.asObject();
        for (int i = 0; i < members.count(); ++i) {
            const String& key = members.getPropertyName(i);
            const Variant& value = members.getPropertyValue(i);
            if (Metadata* record = findMetadata(key)) {
                record->value = value;
                record->defaultValue = value;
            } else if (handler != nullptr) {
                Metadata unknown;
                unknown.key = key;
                unknown.value = value;
                unknown.defaultValue = value;
                handler->onUnknownMetadata(*this, unknown);
            }
        }
    }

    // Comes last because a handler may have used the setters on this program, which raise the
    // flag. The failure returns above do not reach it.
    modified.store(false, std::memory_order_relaxed);
    return Result::success();
}

} // namespace Vantor
