/*
 * Keeps a list of banks and the index of the current one consistent while banks are added,
 * removed, cleared or read. Both adding and reading look names up through the same case-ignoring
 * scan, which is what keeps names unique. Writing and reading delegate each element to
 * ProgramBank's own toJSON and fromJSON, and setCurrentProgramBankIndex brings the index back into
 * range after a removal or a read.
 */
#include "app_framework/ProgramBankAggregator.h"

#include <algorithm>
#include <memory>

namespace Vantor {

ProgramBank* ProgramBankAggregator::getProgramBank(int index) const noexcept
{
    return index >= 0 && index < banks.count() ? banks[index] : nullptr;
}

int ProgramBankAggregator::indexOfProgramBank(const String& name) const
{
    if (name.isNull())
        return -1;
    for (int i = 0; i < banks.count(); ++i)
        if (banks[i]->getName().equalsIgnoreCase(name))
            return i;
    return -1;
}

void ProgramBankAggregator::addProgramBank(const ProgramBank& bank, bool makeCurrent)
{
    int index = indexOfProgramBank(bank.getName());
    if (index >= 0) {
        *banks[index] = bank;
    } else {
        auto copy = std::make_unique<ProgramBank>(bank);
        // The unique_ptr still owns the copy if add refuses it, so the copy is destroyed and the
        // current index stays unchanged; ownership passes to the list only at release.
        if (!banks.add(copy.get()))
            return;
        copy.release();
        index = banks.count() - 1;
    }
    if (makeCurrent || currentProgramBankIndex < 0)
        currentProgramBankIndex = index;
}

void ProgramBankAggregator::removeProgramBank(int index)
{
    if (index < 0 || index >= banks.count())
        return;
    banks.remove(index);
    // With three banks and current index 2, removing bank 0 gives 1, the same bank. Removing bank
    // 2 instead skips the decrement, and the clamp below turns 2 into 1; removing the sole bank
    // gives -1.
    if (index < currentProgramBankIndex)
        --currentProgramBankIndex;
    setCurrentProgramBankIndex(currentProgramBankIndex);
}

void ProgramBankAggregator::setCurrentProgramBankIndex(int index) noexcept
{
    currentProgramBankIndex = banks.count() == 0 ? -1 : std::clamp(index, 0, banks.count() - 1);
}

void ProgramBankAggregator::clear()
{
    banks.clear();
    currentProgramBankIndex = -1;
}

Variant ProgramBankAggregator::toJSON() const
{
    Variant list(Variant::Type::Array);
    for (int i = 0; i < banks.count(); ++i) {
        Variant bank(Variant::Type::Object);
        banks[i]->toJSON(bank);
        list.asArray().add(bank);
    }
    Variant object(Variant::Type::Object);
    object.asObject().setProperty("Program Banks", std::move(list));
    object.asObject().setProperty("Default Program Bank", Variant(static_cast<int32_t>(currentProgramBankIndex)));
    return object;
}

Result ProgramBankAggregator::fromJSON(const Variant& json)
{
    if (!json.isObject())
        return Result::failure("JSON root is not an Object.");
    const Variant& list = json.asObject().getProperty("Program Banks");
    if (!list.isArray())
        return Result::failure("Program Banks not found.");

    // Both failure returns come before this point, so a rejected object leaves the present banks
    // intact.
    banks.clear();
    for (const Variant& element : list.asArray()) {
        if (!element.isObject() || !element.asObject().hasProperty("Name"))
            continue;
        auto bank = std::make_unique<ProgramBank>("Default", descriptor);
        // The duplicate test must follow the read, because the bank is called "Default" until
        // then. The first of two equal names wins here, whereas addProgramBank lets the later one
        // replace the content.
        if (bank->fromJSON(element, nullptr).failed() || containsProgramBank(bank->getName()))
            continue;
        if (banks.add(bank.get()))
            bank.release();
    }
    const Variant& current = json.asObject().getProperty("Default Program Bank");
    setCurrentProgramBankIndex(current.isInt() ? current.getInt() : 0);
    return Result::success();
}

} // namespace Vantor
