/*
 * Manages an ordered list of programs, of which one is current, and reads and writes the whole
 * bank as JSON. Programs enter as copies stamped with the bank's name and version, and a rename or
 * a new version stamps them again. Names are compared without regard to case for lookup, sorting
 * and equality. `defaultProgram` is the template: it starts a new bank, refills one left empty and
 * is the base on which stored programs are loaded. Changes to the list have to keep
 * `currentProgramIndex` pointing at an existing program.
 */
#include "app_framework/ProgramBank.h"

#include "app_framework/ProgramBackwardCompatibilityHandler.h"

#include <algorithm>
#include <memory>

namespace Vantor {

namespace {

// Stands in when a bank has no descriptor, so callers can use a reference without testing for
// null. Being static, it outlives the call that returns it.
const ApplicationDescriptor& unnamedApplication()
{
    static const ApplicationDescriptor descriptor;
    return descriptor;
}

const ApplicationDescriptor& describedBy(const ApplicationDescriptor* descriptor)
{
    return descriptor != nullptr ? *descriptor : unnamedApplication();
}

} // namespace

int ProgramBank::ProgramComparator::compare(Program* const& a, Program* const& b) const
{
    return a->getName().compareLowerCase(b->getName());
}

bool ProgramBank::ProgramComparator::equals(Program* const& a, Program* const& b) const
{
    return a->getName().equalsIgnoreCase(b->getName());
}

// The first program can be added only in the body, since stamping reads the name and version set
// by the initialiser list. The template itself stays unstamped.
ProgramBank::ProgramBank(const String& bankName, const Program& templateProgram,
                         const ApplicationDescriptor* applicationDescriptor)
    : name(bankName), version(describedBy(applicationDescriptor).getVersionNumber()), defaultProgram(templateProgram),
      descriptor(applicationDescriptor)
{
    appendStamped(defaultProgram);
}

ProgramBank::ProgramBank(const String& bankName, const ApplicationDescriptor* applicationDescriptor)
    : ProgramBank(bankName,
                  Program("Default", describedBy(applicationDescriptor).getNumParameters(),
                          describedBy(applicationDescriptor).getApplicationName(), String::empty),
                  applicationDescriptor)
{}

// Each program is duplicated, so the banks share none of them. The copies start unmodified,
// because copying a Program drops that flag.
ProgramBank::ProgramBank(const ProgramBank& other)
    : name(other.name), version(other.version), defaultProgram(other.defaultProgram),
      currentProgramIndex(other.currentProgramIndex), metadata(other.metadata), descriptor(other.descriptor),
      readOnly(other.readOnly)
{
    copyProgramsFrom(other);
}

ProgramBank& ProgramBank::operator=(const ProgramBank& other)
{
    // Without this test, assigning a bank to itself would clear its metadata and programs before
    // they could be copied.
    if (this == &other)
        return *this;
    name = other.name;
    version = other.version;
    defaultProgram = other.defaultProgram;
    currentProgramIndex = other.currentProgramIndex;
    metadata.clear();
    metadata.setAll(other.metadata);
    descriptor = other.descriptor;
    readOnly = other.readOnly;
    // Name and version are assigned before this point because copyProgramsFrom stamps the new
    // copies with them.
    programs.clear();
    copyProgramsFrom(other);
    return *this;
}

// Only the names count: two banks with different programs are equal when their names match apart
// from case.
bool ProgramBank::operator==(const ProgramBank& other) const
{
    return name.equalsIgnoreCase(other.name);
}

void ProgramBank::setName(const String& newName)
{
    if (readOnly)
        return;
    name = newName;
    restampPrograms();
}

void ProgramBank::setVersion(int32_t newVersion)
{
    if (readOnly)
        return;
    version = newVersion;
    restampPrograms();
}

// The bank keeps ownership of the returned program. An index out of range gives null.
Program* ProgramBank::getProgram(int index) const noexcept
{
    return index >= 0 && index < programs.count() ? programs[index] : nullptr;
}

// A null name matches nothing. When several programs share a name the lowest index wins; fromJSON
// can produce such duplicates since it appends without looking names up.
int ProgramBank::indexOfProgram(const String& programName) const
{
    if (programName.isNull())
        return -1;
    for (int i = 0; i < programs.count(); ++i)
        if (programs[i]->getName().equalsIgnoreCase(programName))
            return i;
    return -1;
}

// A program of the same name is replaced at its position instead of being added twice. Adding
// "PAD" to a bank of "Lead" and "Pad" leaves two programs, with "PAD" at index 1.
void ProgramBank::addProgram(const Program& program, bool makeCurrent)
{
    const int existing = indexOfProgram(program.getName());
    if (existing < 0) {
        appendStamped(program);
        if (makeCurrent)
            currentProgramIndex = programs.count() - 1;
        return;
    }
    // The copy is complete before the old entry is replaced, so `program` may refer to that very
    // entry. The unique_ptr gives up the copy only once the list has accepted it; otherwise it
    // deletes the copy.
    auto copy = std::make_unique<Program>(program);
    copy->setBank(name, version);
    if (programs.set(existing, copy.get()))
        copy.release();
    if (makeCurrent)
        currentProgramIndex = existing;
}

int ProgramBank::removeProgram(int index)
{
    if (index < 0 || index >= programs.count())
        return currentProgramIndex;
    programs.remove(index);
    // Keeps the same program current when an earlier one goes: current 3, removing 1 gives 2.
    // Removing the current program selects the one before it, or the new first one when it was at
    // 0.
    if (index < currentProgramIndex || (index == currentProgramIndex && currentProgramIndex > 0))
        --currentProgramIndex;
    keepOneProgram();
    setCurrentProgramIndex(currentProgramIndex);
    return currentProgramIndex;
}

void ProgramBank::setCurrentProgramIndex(int index) noexcept
{
    // The inner max keeps the upper bound from becoming -1 on an empty list, as std::clamp needs a
    // lower bound no greater than the upper. With four programs, 9 becomes 3 and -1 becomes 0.
    currentProgramIndex = std::clamp(index, 0, std::max(0, programs.count() - 1));
}

void ProgramBank::sortPrograms()
{
    // Sorting moves the programs to other indices, so the current one is remembered by pointer and
    // looked up again afterwards.
    Program* const current = getCurrentProgram();
    programs.sort(ProgramComparator::getInstance());
    const int newIndex = programs.indexOf(current);
    setCurrentProgramIndex(newIndex);
}

void ProgramBank::toJSON(Variant& object) const
{
    if (!object.isObject())
        object = Variant(Variant::Type::Object);
    VariantObject& members = object.asObject();
    members.setProperty("Name", Variant(name));

    const ApplicationDescriptor& application = describe();
    VariantObject applicationMembers;
    applicationMembers.setProperty("Name", Variant(application.getApplicationName()));
    applicationMembers.setProperty("Vendor", Variant(application.getVendor()));
    // This is the application's version, which fromJSON does not read; the "Version" under
    // "Attributes" is the bank's own and the one that decides about migration.
    applicationMembers.setProperty("Version", Variant(application.getVersionString(0)));
    members.setProperty("Application", Variant(applicationMembers));

    VariantObject attributes;
    attributes.setProperty("Read Only", Variant(readOnly));
    attributes.setProperty("Version", Variant(version));
    members.setProperty("Attributes", Variant(attributes));

    if (metadata.count() > 0) {
        VariantObject entries;
        for (const auto& entry : metadata)
            entries.setProperty(entry.key, entry.value);
        members.setProperty("Metadata", Variant(entries));
    }

    Variant list(Variant::Type::Array);
    for (int i = 0; i < programs.count(); ++i) {
        Variant program(Variant::Type::Object);
        programs[i]->toJSON(program);
        list.asArray().add(std::move(program));
    }
    members.setProperty("Programs", std::move(list));
    members.setProperty("Default Program", Variant(static_cast<int32_t>(currentProgramIndex)));
}

// Name, version and programs are replaced only after the last check that can fail. The read-only
// flag and metadata are taken earlier, as the text is walked. Migrating an older bank is a
// separate step through the handler's updateProgramBank.
Result ProgramBank::fromJSON(const Variant& json, ProgramBackwardCompatibilityHandler* handler)
{
    if (!json.isObject())
        return Result::failure("JSON root is not an Object.");
    const VariantObject& root = json.asObject();
    const Variant& bankName = root.getProperty("Name");
    if (!bankName.isString())
        return Result::failure("Program Bank Name not valid.");
    const Variant& application = root.getProperty("Application");
    if (!application.isObject())
        return Result::failure("Application object not present.");
    const Variant& applicationName = application.asObject().getProperty("Name");
    if (!applicationName.isString())
        return Result::failure("Application name not valid.");
    if (!(applicationName.getString() == describe().getApplicationName()))
        return Result::failure("Application name doesn't match.");

    // A text without an integer version counts as version 0, which is older than any positive
    // current version.
    int32_t newVersion = 0;
    const Variant& attributes = root.getProperty("Attributes");
    if (attributes.isObject()) {
        const Variant& readOnlyValue = attributes.asObject().getProperty("Read Only");
        const Variant& versionValue = attributes.asObject().getProperty("Version");
        if (readOnlyValue.isBool())
            readOnly = readOnlyValue.getBool();
        if (versionValue.isInt())
            newVersion = versionValue.getInt();
    }

    const Variant& entries = root.getProperty("Metadata");
    if (!entries.isVoid()) {
        if (!entries.isObject())
            return Result::failure("Metadata object not valid.");
        const VariantObject& members = entries.asObject();
        // Entries are merged: a key the text does not name keeps its present value.
        for (int i = 0; i < members.count(); ++i)
            metadata.set(members.getPropertyName(i), members.getPropertyValue(i));
    }

    const Variant& list = root.getProperty("Programs");
    if (!list.isVoid() && !list.isArray())
        return Result::failure("Error parsing programs array.");

    name = bankName.getString();
    version = newVersion;
    programs.clear();
    if (list.isArray()) {
        for (const Variant& element : list.asArray()) {
            if (!element.isObject() || !element.asObject().hasProperty("Name"))
                continue;
            // Starting from the template gives each loaded program the template's parameters, with
            // the template's values where the text has none. An element that fails to load is
            // skipped and the rest are still read.
            Program program(defaultProgram);
            if (program.fromJSON(element, handler).wasOk())
                appendStamped(program);
        }
    }
    // The list has to be final before the index is set, since the index is clamped to it: a stored
    // 5 with three programs loaded selects 2.
    keepOneProgram();
    const Variant& current = root.getProperty("Default Program");
    setCurrentProgramIndex(current.isInt() ? current.getInt() : 0);
    return Result::success();
}

const ApplicationDescriptor& ProgramBank::describe() const noexcept
{
    return describedBy(descriptor);
}

// The bank and version carried by `program` are overwritten in the copy; the argument itself is
// not changed.
void ProgramBank::appendStamped(const Program& program)
{
    auto copy = std::make_unique<Program>(program);
    copy->setBank(name, version);
    if (programs.add(copy.get()))
        copy.release();
}

void ProgramBank::restampPrograms()
{
    for (int i = 0; i < programs.count(); ++i)
        programs[i]->setBank(name, version);
}

void ProgramBank::copyProgramsFrom(const ProgramBank& other)
{
    for (int i = 0; i < other.programs.count(); ++i)
        appendStamped(*other.programs[i]);
}

// Every caller expects a current program; a bank left empty holds the template instead, so the application always
// has something to apply and the user never meets a bank with nothing in it.
void ProgramBank::keepOneProgram()
{
    if (programs.count() == 0) {
        appendStamped(defaultProgram);
        currentProgramIndex = 0;
    }
}

} // namespace Vantor
