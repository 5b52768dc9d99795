#include "app_framework/MidiBindingTablesPublisher.h"

#include <algorithm>

namespace Vantor {

MidiBindingTablesPublisher::MidiBindingTablesPublisher()
{
    publish(MidiBindingTables());
}

MidiBindingTablesPublisher::~MidiBindingTablesPublisher() = default;

void MidiBindingTablesPublisher::publish(const MidiBindingTables& tables)
{
    auto fresh = std::make_unique<const MidiBindingTables>(tables);
    // Room first, so that nothing can fail between the swap and keeping the old copy.
    retired.reserve(retired.size() + 1);
    published.store(fresh.get(), std::memory_order_seq_cst);
    if (current != nullptr)
        retired.push_back(std::move(current));
    current = std::move(fresh);
    reclaim();
}

void MidiBindingTablesPublisher::reclaim()
{
    // Sequentially consistent with the reader's announce-then-check: when this load does not see a copy announced,
    // the reader's check comes later and finds the newer pointer, so it never goes on with the retired one.
    const MidiBindingTables* held = pinned.load(std::memory_order_seq_cst);
    std::erase_if(retired, [held](const auto& copy) { return copy.get() != held; });
}

const MidiBindingTables& MidiBindingTablesPublisher::pin() const noexcept
{
    const MidiBindingTables* tables = published.load(std::memory_order_seq_cst);
    for (;;) {
        pinned.store(tables, std::memory_order_seq_cst);
        const MidiBindingTables* again = published.load(std::memory_order_seq_cst);
        if (again == tables)
            return *tables;
        tables = again;
    }
}

void MidiBindingTablesPublisher::unpin() const noexcept
{
    pinned.store(nullptr, std::memory_order_release);
}

} // namespace Vantor
