/*
 * Takes each parameter or metadata change through checks, storage, a subclass hook and the
 * listeners, over two programs declared alike: one with live values, one with the declarations.
 * Both setParameterValue and refreshParameter end in storeAndApply, which walks the published
 * listener list without a lock. That list is never edited: adding or removing a listener builds a
 * copy, swaps the pointer and waits for other threads' rounds before old lists are freed.
 * Parameters have to be declared before they are set.
 */
#include "app_framework/ProgrammableComponent.h"

#include <algorithm>
#include <thread>

namespace Vantor {

// The two programs start with equal counts because isValidIndex asks only the reference program,
// and the index it passes is then used on the current program.
ProgrammableComponent::ProgrammableComponent(const String& name_, int numParameters)
    : name(name_), currentProgram("Default", numParameters, name_, String()),
      referenceProgram("Default", numParameters, name_, String())
{}

namespace {

// The notifications running on this thread, innermost first; frames live on the notifying stack, so keeping the
// chain allocates nothing. A listener change uses it to tell its own enclosing notifications, which it must not wait
// for, from those of other threads.
struct NotificationFrame
{
    const ProgrammableComponent* component;
    NotificationFrame* outer;
};

thread_local NotificationFrame* innermostNotification = nullptr;

// Example: a callback of component A sets a parameter of B, and B's listener changes A's listener
// list. The chain then holds one frame for B and one for A, so the answer for A is 1.
int notificationsOnThisThread(const ProgrammableComponent* component) noexcept
{
    int count = 0;
    for (const NotificationFrame* frame = innermostNotification; frame != nullptr; frame = frame->outer)
        if (frame->component == component)
            ++count;
    return count;
}

} // namespace

ProgrammableComponent::~ProgrammableComponent()
{
    // The atomic holds a raw owning pointer, so the published list needs this delete; retired
    // lists free themselves through their unique_ptrs. Relaxed order is enough because no other
    // thread may still use the component here.
    delete listeners.load(std::memory_order_relaxed);
}

bool ProgrammableComponent::isLocked(int index) const noexcept
{
    return (getParameterFlags(index) & ParametricComponent::lockedFlag) != 0;
}

void ProgrammableComponent::storeAndApply(int index, float value, bool notify) noexcept
{
    // The before hook can still read the old value through getParameterValue; the apply hook and
    // the listeners already find the new one.
    beforeParameterValueChange(index, value);
    currentProgram.setParameterValue(index, value);
    applyParameterValue(index, value);
    if (!notify)
        return;
    // Counted before the list is read, so that a replacement on the message thread waits until this round is over.
    NotificationFrame frame{this, innermostNotification};
    // The frame joins the chain before the count rises and leaves it after the count falls, so a
    // listener change made in a callback finds its own round in both.
    innermostNotification = &frame;
    // This increment and the list read after it face the exchange and the count read in
    // replaceListeners. In sequentially consistent order at least one side sees the other; with
    // weaker orders both could miss, and the list would be freed while it is walked.
    notifying.fetch_add(1, std::memory_order_seq_cst);
    // Example: the list is {A, B, C} and A's callback removes B. The loop stays on the old list,
    // sees that the published pointer has changed, skips B because isRegistered denies it, and
    // still calls C. A listener added meanwhile waits for a later round.
    if (const auto* list = listeners.load(std::memory_order_seq_cst))
        for (ParameterChangeListener* listener : *list)
            if (list == listeners.load(std::memory_order_seq_cst) || isRegistered(listener))
                listener->parameterChanged(*this, index, value);
    notifying.fetch_sub(1, std::memory_order_seq_cst);
    innermostNotification = frame.outer;
}

bool ProgrammableComponent::setParameterValue(int index, float value) noexcept
{
    if (!isValidIndex(index) || isLocked(index) || !validateParameterValue(index, value))
        return false;
    storeAndApply(index, value, true);
    return true;
}

bool ProgrammableComponent::refreshParameter(int index, bool force, bool notify) noexcept
{
    if (!isValidIndex(index))
        return false;
    const float value = getParameterValue(index);
    // Force skips the lock and the validation, but not the index test, so a locked parameter can
    // still be pushed into the processing again.
    if (!force && (isLocked(index) || !validateParameterValue(index, value)))
        return false;
    storeAndApply(index, value, notify);
    return true;
}

bool ProgrammableComponent::setParameterPlainValue(int index, float plain) noexcept
{
    if (!isValidIndex(index))
        return false;
    return setParameterValue(index, getParameterRange(index).toNormalised(plain));
}

bool ProgrammableComponent::setParameterDefaultValue(int index, float value)
{
    if (!isValidIndex(index) || !validateParameterValue(index, value))
        return false;
    currentProgram.setParameterDefaultValue(index, value);
    referenceProgram.setParameterDefaultValue(index, value);
    // The declared value follows the default even when the reference program is read-only.
    referenceProgram.setParameterValue(index, value);
    parameterDefaultValueChanged(index, value);
    return true;
}

void ProgrammableComponent::addParameterFlags(int index, uint64_t flags)
{
    currentProgram.addParameterFlags(index, flags);
    referenceProgram.addParameterFlags(index, flags);
}

Result ProgrammableComponent::setMetadata(const String& key, const Variant& value)
{
    // An undeclared key has flags 0, so it passes this test and gets the more exact message below.
    if ((getMetadataFlags(key) & ParametricComponent::lockedFlag) != 0)
        return Result::failure("Metadata locked");
    // A key that was never declared would be validated, applied and announced without being stored anywhere.
    if (!currentProgram.hasMetadata(key) || !referenceProgram.hasMetadata(key))
        return Result::failure("Metadata key not declared");
    Result result = validateMetadata(key, value);
    if (result.failed())
        return result;
    currentProgram.setMetadataValue(key, value);
    applyMetadata(key, value);
    notifying.fetch_add(1, std::memory_order_seq_cst);
    if (const auto* list = listeners.load(std::memory_order_seq_cst))
        for (ParameterChangeListener* listener : *list)
            listener->metadataChanged(*this, key, value);
    notifying.fetch_sub(1, std::memory_order_seq_cst);
    return result;
}

void ProgrammableComponent::addMetadataFlags(const String& key, uint64_t flags)
{
    currentProgram.addMetadataFlags(key, flags);
    referenceProgram.addMetadataFlags(key, flags);
}

const ParametricComponent::Parameter& ProgrammableComponent::getParameter(int index) const noexcept
{
    return referenceProgram.getParameter(index);
}

float ProgrammableComponent::getParameterDefaultValue(int index) const noexcept
{
    return referenceProgram.getParameter(index).defaultValue;
}

float ProgrammableComponent::getParameterValue(int index) const noexcept
{
    return currentProgram.getParameterValue(index);
}

float ProgrammableComponent::getParameterPlainValue(int index) const noexcept
{
    return getParameterRange(index).toPlain(getParameterValue(index));
}

uint64_t ProgrammableComponent::getParameterFlags(int index) const noexcept
{
    return referenceProgram.getParameter(index).flags;
}

const ParameterRange<float>& ProgrammableComponent::getParameterRange(int index) const noexcept
{
    return referenceProgram.getParameterRange(index);
}

const ParametricComponent::MetadataMap& ProgrammableComponent::getMetadataMap() const noexcept
{
    return currentProgram.getMetadataMap();
}

const Variant& ProgrammableComponent::getMetadataValue(const String& key) const
{
    return currentProgram.getMetadataValue(key);
}

uint64_t ProgrammableComponent::getMetadataFlags(const String& key) const
{
    return referenceProgram.getMetadata(key).flags;
}

void ProgrammableComponent::storeCurrentAsDefaults()
{
    currentProgram.storeCurrentAsDefaults();
    // The qualified calls run ParametricComponent's own versions whatever Program declares, so the
    // read-only state is tested here by hand. Values are carried over by index, which relies on
    // both programs declaring each parameter at the same place.
    if (!referenceProgram.isReadOnly()) {
        for (int i = 0; i < getNumParameters(); ++i)
            referenceProgram.ParametricComponent::setParameterDefaultValue(i, currentProgram.getParameterValue(i));
        for (const auto& entry : currentProgram.getMetadataMap())
            referenceProgram.ParametricComponent::setMetadataDefaultValue(entry.key, entry.value.value);
    }
    // Its values become its new defaults through its own setters, and it then counts as unchanged.
    referenceProgram.resetToDefaults(true);
    defaultsStored();
}

void ProgrammableComponent::applyAllValues()
{
    for (int i = 0; i < getNumParameters(); ++i)
        applyParameterValue(i, getParameterValue(i));
    for (const auto& entry : currentProgram.getMetadataMap())
        applyMetadata(entry.key, entry.value.value);
}

void ProgrammableComponent::loadReferenceProgram()
{
    loadProgram(referenceProgram, false);
}

void ProgrammableComponent::loadProgram(const Program& program, bool throughSetters)
{
    if (!throughSetters) {
        // The whole set is copied before anything is applied: while parameter 0 is applied,
        // getParameterValue(2) already gives the loaded value. On the setter path below, a
        // parameter later in the program still has its old value at that point.
        currentProgram.setParameterValuesFrom(program);
        applyAllValues();
        return;
    }
    for (int i = 0; i < program.getNumParameters(); ++i) {
        const ParametricComponent::Parameter& parameter = program.getParameter(i);
        // A value at index 5 of the program lands at index 2 if the component declares that name
        // there. An unknown name gives a negative index and is skipped.
        const int index = currentProgram.indexOfParameter(parameter.name);
        if (index >= 0)
            setParameterValue(index, parameter.getValue());
    }
    for (const auto& entry : program.getMetadataMap())
        if (currentProgram.hasMetadata(entry.key))
            setMetadata(entry.key, entry.value.value);
}

void ProgrammableComponent::setParameterRange(int index, const ParameterRange<float>& range)
{
    if (!isValidIndex(index))
        return;
    currentProgram.setParameterRange(index, range);
    referenceProgram.setParameterRange(index, range);
    parameterRangeChanged(index, range);
}

void ProgrammableComponent::addParameter(int index, const String& parameterName, float defaultValue,
                                         const ParameterRange<float>& range)
{
    currentProgram.addParameter(index, parameterName, defaultValue, range);
    referenceProgram.addParameter(index, parameterName, defaultValue, range);
}

void ProgrammableComponent::addMetadata(const String& key, const Variant& value)
{
    currentProgram.addMetadata(key, value);
    referenceProgram.addMetadata(key, value);
}

bool ProgrammableComponent::isRegistered(const ParameterChangeListener* listener) const noexcept
{
    // Compares addresses without dereferencing the listener, so it can be asked about one that has
    // been removed and destroyed.
    const auto* current = listeners.load(std::memory_order_seq_cst);
    return current != nullptr && std::find(current->begin(), current->end(), listener) != current->end();
}

void ProgrammableComponent::replaceListeners(std::unique_ptr<const std::vector<ParameterChangeListener*>> next)
{
    retiredListeners.emplace_back(listeners.exchange(next.release(), std::memory_order_seq_cst));
    // A notification that read the previous list counted itself before reading it; once the count of other threads'
    // notifications has been zero after the exchange, every later one reads the new list. A change made from a
    // listener's own callback must not wait for the notification it runs in, and the lists that notification may
    // still walk go only once none of this thread's notifications runs.
    const int own = notificationsOnThisThread(this);
    // Outside any callback own is 0 and the loop waits for a count of 0. In a parameterChanged
    // callback of this component own is 1, so a count of 1 passes at once and 2 waits.
    while (notifying.load(std::memory_order_seq_cst) > own)
        std::this_thread::yield();
    if (own == 0)
        retiredListeners.clear();
}

void ProgrammableComponent::addParameterChangeListener(ParameterChangeListener* listener)
{
    const auto* current = listeners.load(std::memory_order_relaxed);
    if (listener == nullptr ||
        (current != nullptr && std::find(current->begin(), current->end(), listener) != current->end()))
        return;
    auto next = std::make_unique<std::vector<ParameterChangeListener*>>();
    if (current != nullptr)
        *next = *current;
    next->push_back(listener);
    replaceListeners(std::move(next));
}

void ProgrammableComponent::removeParameterChangeListener(ParameterChangeListener* listener)
{
    const auto* current = listeners.load(std::memory_order_relaxed);
    if (current == nullptr || std::find(current->begin(), current->end(), listener) == current->end())
        return;
    auto next = std::make_unique<std::vector<ParameterChangeListener*>>();
    for (ParameterChangeListener* registered : *current)
        if (registered != listener)
            next->push_back(registered);
    replaceListeners(next->empty() ? nullptr : std::move(next));
}

// Asked for live values and new defaults alike, but not by a forced refresh or by loading without
// setters.
bool ProgrammableComponent::validateParameterValue(int, float) noexcept
{
    return true;
}

Result ProgrammableComponent::validateMetadata(const String&, const Variant&)
{
    return Result::success();
}

void ProgrammableComponent::beforeParameterValueChange(int, float) noexcept {}

// Also reached from applyAllValues and forced refreshes, so an override cannot count on
// validateParameterValue having accepted the value; applyAllValues calls applyMetadata unvalidated
// in the same way.
void ProgrammableComponent::applyParameterValue(int, float) noexcept {}

void ProgrammableComponent::parameterDefaultValueChanged(int, float) {}

void ProgrammableComponent::parameterRangeChanged(int, const ParameterRange<float>&) {}

void ProgrammableComponent::defaultsStored() {}

void ProgrammableComponent::applyMetadata(const String&, const Variant&) {}

} // namespace Vantor
