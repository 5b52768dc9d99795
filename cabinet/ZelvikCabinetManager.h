#pragma once

#include "cabinet/ZelvikCabinet.h"
#include "core/AbstractComparator.h"
#include "core/Array.h"
#include "core/CriticalSection.h"
#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/Result.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** The library of built-in cabinets: the cabinet files (".zvc") of the user's cabinet folder and of the built-in one
    that ships with the deliverable, listed once at construction, ordered by cabinet and microphone name, each loaded
    on demand and kept until the manager is destroyed.

    A listed name appears once: when both folders hold a file of one name, the user's file is the entry. Loading is
    synchronous on the caller's thread and happens at most once per entry: a second caller of an entry that is being
    loaded waits for that load (the entry's lock) and gets its outcome. A built cabinet is never deleted or replaced
    while the manager lives, so a handler a processor holds stays valid; the hand-over to the audio thread is the
    cabinet processors' handler mailbox. Whoever asks for an entry that cannot be loaded gets the transparent cabinet.

    Threads: the thread that applies program metadata and the message thread, at the same time if they like; never
    the audio thread (debug builds assert it). Every operation that may load reads files and allocates.
*/
class ZelvikCabinetManager : private Vantor::Uncopyable
{
public:
    /** Where an entry stands. The two failed states are final. */
    enum LoadState : int32_t
    {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
        OpenFailed = 3,
        PackageFailed = 4
    };

    /** One listed cabinet file: its name without the extension and its load state when it was read. */
    struct CabinetReference
    {
        Vantor::String name;
        int32_t loadState = NotLoaded;

        bool operator==(const CabinetReference&) const = default;

        class NameComparator;
    };

    /** Largest cabinet file read: the largest package the cabinet accepts, with room for the archive's headers. */
    static constexpr uint64_t maxPackageFileBytes =
        ZelvikCabinet::maxTotalEntryBytes + ZelvikCabinet::maxConfigBytes + (uint64_t{4} << 20);

    /** A library of the ".zvc" files directly inside `userFolder` and `builtInFolder` (either may name nothing or a
        missing folder); the scan runs here. Allocates and reads the folders. */
    ZelvikCabinetManager(const Vantor::File& userFolder, const Vantor::File& builtInFolder);

    /** Deletes every built cabinet. No other thread may be inside the manager. */
    virtual ~ZelvikCabinetManager();

    /** The process-wide library over PluginProperties' cabinet folder and the deliverable's built-in cabinet folder
        (ZelvikResourceFolders), made on first use (thread-safe) and destroyed at exit. */
    static ZelvikCabinetManager& getInstance();

    /** The outcome of the scan: "OK", or "Cabinet folder does not exist" when neither folder exists. */
    const Vantor::Result& getScanResult() const noexcept { return scanResult; }

    /** The number of entries; fixed after construction. Any thread. */
    int getNumCabinets() const noexcept { return static_cast<int>(entries.size()); }

    /** The entries in order with their current load states: a copy, taken without waiting for a load. Allocates. */
    Vantor::Array<CabinetReference> getCabinetReferences() const;

    /** Whether an entry has exactly this name (byte for byte, letter case included). */
    virtual bool hasCabinet(const Vantor::String& name) const;

    /** The index of the entry of exactly this name, -1 when none. */
    virtual int indexOfCabinet(const Vantor::String& name) const;

    /** Makes sure the entry is built. Success means the entry is loaded: the cabinet's own success ("Not initialized")
        on the call that built it, "OK" afterwards. Failure: "KO" for an index out of range, a file that does not open
        to a package, and every call after a failed load; the cabinet's message on the call whose build it rejected.
        Waits while another thread loads the same entry. */
    virtual Vantor::Result loadCabinet(int index);

    /** The entry's cabinet, loading it first when needed; the transparent cabinet for an index out of range or an
        entry that cannot be loaded. Never null; valid until the manager is destroyed. */
    virtual ZelvikCabinet* getCabinet(int index);

    /** The function-static pass-through cabinet (ZelvikCabinet::getTransparentCabinet). */
    static ZelvikCabinet* getTransparentCabinet() { return ZelvikCabinet::getTransparentCabinet(); }

    /** The next entry after `current` that has not failed, wrapping at the end; -1 when the library is empty or every
        entry has failed. With `load`, each candidate is loaded before it is judged. A `current` outside 0..n - 1
        starts as from -1, i.e. at entry 0. */
    int getNextCabinetIndex(int current, bool load);

    /** getNextCabinetIndex downwards: the first candidate is current - 1, or n - 1 when current is 0 or outside
        0..n - 1. */
    int getPreviousCabinetIndex(int current, bool load);

    /** Reads a cabinet file whole into `bytes` when it is a regular file (checked on the opened descriptor) of at
        most maxPackageFileBytes; false otherwise. Allocates. */
    static bool readPackageFile(const Vantor::File& file, Vantor::HeapBlock<unsigned char>& bytes);

protected:
    /** A library without entries, for libraries built in code. */
    ZelvikCabinetManager();

private:
    struct Entry
    {
        Vantor::String name;
        /** The folder the file lies in; the file is its safe child name + ".zvc". */
        Vantor::File folder;
        std::atomic<int32_t> state{NotLoaded};
        /** Held for the whole of a load, so that one load runs per entry. */
        Vantor::CriticalSection lock;
        /** Set once, under `lock`, by the load that builds it; never replaced. */
        std::unique_ptr<ZelvikCabinet> cabinet;
    };

    void scan(const Vantor::File& userFolder, const Vantor::File& builtInFolder);
    int step(int current, bool load, int direction);
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < getNumCabinets(); }
    static bool hasFailed(int32_t state) noexcept { return state == OpenFailed || state == PackageFailed; }

    std::vector<std::unique_ptr<Entry>> entries;
    Vantor::String cabinetExtension;
    Vantor::String cabinetListExtension;
    Vantor::Result scanResult;
};

/** The order of the library: by cabinet name in cabinetOrder, then by microphone name in microphoneOrder, then by the
    microphone text. A name is split at its first " - " into the cabinet part and the microphone part (the whole name
    and nothing when it has none); a part not in its list sorts before every listed one. Cabinet parts are never
    compared as text, so two unlisted cabinets with equal microphone parts compare equal. Stateless; any thread. */
class ZelvikCabinetManager::CabinetReference::NameComparator final
    : public Vantor::AbstractComparator<CabinetReference>,
      public Vantor::Singleton<NameComparator>,
      private Vantor::Uncopyable
{
public:
    /** The six built-in cabinet names in their order. Function-static, made on first use (thread-safe). */
    static const Vantor::Array<Vantor::String>& cabinetOrder();

    /** The four microphone names in their order. Function-static, made on first use (thread-safe). */
    static const Vantor::Array<Vantor::String>& microphoneOrder();

    /** -1, 0 or 1 by the order above. Allocates (the split). */
    int compare(const CabinetReference& a, const CabinetReference& b) const override;

    /** compare answers 0. */
    bool equals(const CabinetReference& a, const CabinetReference& b) const override { return compare(a, b) == 0; }

private:
    friend class Vantor::Singleton<NameComparator>;
    NameComparator() = default;
};
