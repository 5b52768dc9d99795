/*
 * Converts one scope's binding tables to a JSON object and back, naming targets by text through a
 * reference component. Writing walks each table and turns each binding into an object whose first
 * member carries both the number and the target name; bindings it cannot name are skipped. Reading
 * checks the outer shape first and fails as a whole on a wrong one, then drops single bad elements
 * and keeps the rest.
 */
#include "app_framework/MidiBindingsJSON.h"

#include <algorithm>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace Vantor {

bool isNumericText(const String& text)
{
    std::istringstream in{text.toStdString()};
    // The classic locale makes the decimal separator a dot whatever the global locale is.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Reading "12" runs into the end of the text and sets eof; with "12 " extraction stops before
    // the blank, eof stays unset and the text is refused.
    return !in.fail() && in.eof();
}

namespace {

const char* const arrayNames[] = {"CC", "PC"};
const MidiMessageKind arrayKinds[] = {MidiMessageKind::controlChange, MidiMessageKind::programChange};

String targetName(int32_t target, const ParametricComponent& reference)
{
    if (MidiBinding::isSpecialTarget(target))
        return MidiBinding::getSpecialTargetName(target);
    // The null string returned here tells write() to leave the binding out.
    if (target < 0 || target >= reference.getNumParameters())
        return String();
    return reference.getParameter(target).name;
}

Variant bindingObject(const MidiBinding& binding, unsigned char number, const String& name)
{
    Variant object(Variant::Type::Object);
    VariantObject& members = object.asObject();
    // Must be the first member: readElement() takes the number and the target name from property
    // 0.
    members.setProperty(String(static_cast<uint32_t>(number), "%u"), Variant(name));
    members.setProperty("Min", Variant(static_cast<double>(binding.min)));
    members.setProperty("Max", Variant(static_cast<double>(binding.max)));
    members.setProperty("Data", binding.data);
    members.setProperty("Tap", Variant(binding.tap));
    return object;
}

// A finite float for any double, so that a huge stored value cannot overflow the conversion.
float toStoredFloat(double value, bool clampToUnit) noexcept
{
    if (clampToUnit)
        return static_cast<float>(std::clamp(value, 0.0, 1.0));
    // A value of 1e300, for example, becomes the largest float instead of leaving its range.
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -largest, largest));
}

// The binding one array element describes, or false when the element breaks a rule.
bool readElement(const Variant& element, MidiBindingScope scope, MidiMessageKind kind,
                 const ParametricComponent& reference, MidiBinding& binding)
{
    if (!element.isObject())
        return false;
    const VariantObject& members = element.asObject();
    if (members.count() < 1)
        return false;

    const String& numberText = members.getPropertyName(0);
    const Variant& nameValue = members.getPropertyValue(0);
    if (numberText.isNullOrEmpty() || !isNumericText(numberText) || !nameValue.isString())
        return false;
    const int32_t number = numberText.getIntValue();
    if (number < 0 || number > 127)
        return false;

    const String name = nameValue.getString();
    // Parameter names are tried first, so a parameter that shares its name with a special target
    // wins. Both lookups signal an unknown name with a negative value.
    int32_t target = reference.indexOfParameter(name);
    if (target < 0)
        target = MidiBinding::specialTargetFromName(name);
    if (target < 0)
        return false;

    const Variant& min = members.getProperty("Min");
    const Variant& max = members.getProperty("Max");
    if (!min.isNumber() || !max.isNumber())
        return false;

    const Variant& tap = members.getProperty("Tap");
    // The checks that can refuse the element all lie above, so a refused one leaves the binding
    // untouched.
    binding.scope = scope;
    binding.target = target;
    binding.messageKind = kind;
    binding.number = number;
    // Set before the range is converted, since it decides the clamping: a Max of 500 stays 500 for
    // a tap binding and becomes 1 otherwise. A Tap value that is not a bool counts as false.
    binding.tap = tap.isBool() && tap.getBool();
    // Tap bindings carry milliseconds; every other binding sends a normalised value.
    binding.min = toStoredFloat(min.toDouble(), !binding.tap);
    binding.max = toStoredFloat(max.toDouble(), !binding.tap);
    binding.data = members.getProperty("Data");
    return true;
}

std::unique_ptr<MidiBindingTable> readTable(const Variant& array, MidiBindingScope scope, MidiMessageKind kind,
                                            const ParametricComponent& reference)
{
    auto table = std::make_unique<MidiBindingTable>();
    // An absent array gives an empty table rather than null, so JSON with just "CC" also yields an
    // empty program-change table.
    if (!array.isArray())
        return table;
    for (const Variant& element : array.asArray()) {
        MidiBinding binding;
        if (!readElement(element, scope, kind, reference, binding))
            continue;
        const auto key = static_cast<unsigned char>(binding.number);
        if (table->containsKey(key)) {
            // The result of add() is not needed: when number and target repeat, the earlier
            // element's range, data and tap stand.
            table->get(key).add(binding);
        } else {
            MidiBindingSet bindings;
            bindings.add(binding);
            table->set(key, bindings);
        }
    }
    return table;
}

} // namespace

void MidiBindingsJSON::write(const MidiBindingTable& controlChanges, const MidiBindingTable& programChanges,
                             const ParametricComponent& reference, Variant& object)
{
    if (!object.isObject())
        object = Variant(Variant::Type::Object);
    const MidiBindingTable* tables[] = {&controlChanges, &programChanges};
    for (int i = 0; i < 2; ++i) {
        // Looks at entries, not bindings: a table whose sets are all empty still writes an empty
        // array, which read() accepts.
        if (tables[i]->isEmpty())
            continue;
        Variant array(Variant::Type::Array);
        for (const auto& entry : *tables[i]) {
            for (const MidiBinding& binding : entry.value) {
                const String name = targetName(binding.target, reference);
                if (name.isNull())
                    continue;
                array.asArray().add(bindingObject(binding, entry.key, name));
            }
        }
        object.asObject().setProperty(arrayNames[i], std::move(array));
    }
}

Result MidiBindingsJSON::read(const Variant& json, MidiBindingScope scope, const ParametricComponent& reference,
                              std::unique_ptr<MidiBindingTable>& controlChanges,
                              std::unique_ptr<MidiBindingTable>& programChanges)
{
    if (!json.isObject())
        return Result::failure("JSON root is not an Object.");
    const VariantObject& members = json.asObject();
    const Variant& ccArray = members.getProperty(arrayNames[0]);
    const Variant& pcArray = members.getProperty(arrayNames[1]);
    // The writer turns a scope without bindings into an object without members; it must read back as that scope.
    if (ccArray.isVoid() && pcArray.isVoid() && members.count() > 0)
        return Result::failure("JSON does not contain any CC or PC binding");
    if (!ccArray.isVoid() && !ccArray.isArray())
        return Result::failure("CC array not valid.");
    if (!pcArray.isVoid() && !pcArray.isArray())
        return Result::failure("PC array not valid.");

    // Both tables are built before either pointer changes, so an exception on the way cannot leave
    // a new table beside an old one.
    auto newControlChanges = readTable(ccArray, scope, arrayKinds[0], reference);
    auto newProgramChanges = readTable(pcArray, scope, arrayKinds[1], reference);
    controlChanges = std::move(newControlChanges);
    programChanges = std::move(newProgramChanges);
    return Result::success();
}

} // namespace Vantor
