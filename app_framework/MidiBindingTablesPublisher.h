#pragma once

#include "app_framework/MidiBindingTables.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Vantor {

/** Hands copies of the binding tables from the thread that edits them (the message thread) to one reading thread
    (the audio thread) without a lock and without the reader ever allocating or freeing.

    Every `publish` makes an immutable copy and swaps it in with one pointer store. The reader pins the copy it reads
    by announcing it in a single hazard slot; a replaced copy is freed by the message thread, and only once the slot
    no longer names it, so a reader never sees its tables freed under it. One reader at a time, one pin at a time.
*/
class MidiBindingTablesPublisher
{
public:
    /** Publishes empty tables. Allocates. */
    MidiBindingTablesPublisher();
    /** Frees every copy; no reader may hold a pin any more. */
    ~MidiBindingTablesPublisher();
    MidiBindingTablesPublisher(const MidiBindingTablesPublisher&) = delete;
    MidiBindingTablesPublisher& operator=(const MidiBindingTablesPublisher&) = delete;

    /** Makes `tables` the copy that the next pin sees, then frees the replaced copies that no reader holds. Message
        thread; allocates. */
    void publish(const MidiBindingTables& tables);

    /** Frees the replaced copies that no reader holds. Message thread. */
    void reclaim();

    /** Number of replaced copies still waiting for the reader to let go. Message thread. */
    int numRetired() const noexcept { return static_cast<int>(retired.size()); }

    /** Pins the current copy and answers it; it stays valid until `unpin`. Reader thread; never allocates, never
        locks (it retries only while a publication lands between its two loads). */
    const MidiBindingTables& pin() const noexcept;

    /** Lets go of the pinned copy. Reader thread; never allocates. */
    void unpin() const noexcept;

private:
    std::unique_ptr<const MidiBindingTables> current;
    std::vector<std::unique_ptr<const MidiBindingTables>> retired;
    std::atomic<const MidiBindingTables*> published{nullptr};
    mutable std::atomic<const MidiBindingTables*> pinned{nullptr};
};

} // namespace Vantor
