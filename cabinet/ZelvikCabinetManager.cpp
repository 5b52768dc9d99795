/*
 * Lists the cabinet files of a user folder and a built-in folder and loads each package when it is
 * first asked for. scan fills the entries in sorted order, and from then on an index names a
 * cabinet; the list itself has no lock, so scan must be finished before other threads use the
 * manager. Each entry carries its own lock and an atomic state, which loadCabinet moves through
 * Loading to Loaded or to a failure that is not retried. getCabinet falls back on the transparent
 * cabinet, and step walks the list past entries that have failed.
 */
#include "cabinet/ZelvikCabinetManager.h"

#include "app_framework/PluginProperties.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "core/AudioThread.h"
#include "core/DirectoryIterator.h"
#include "core/FileSystemPlatform.h"
#include "core/ZipFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr const char* noFolder = "Cabinet folder does not exist";

Vantor::Result failedLoad()
{
    return Vantor::Result::failure(Vantor::String("KO"));
}

// Loading reads files and waits for locks, which the audio thread must never do.
void assertNotAudioThread()
{
    assert(!Vantor::AudioThreadScope::isAudioThread() && "the cabinet manager is called on the audio thread");
}

int indexIn(const Vantor::Array<Vantor::String>& list, const Vantor::String& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == text)
            return i;
    return -1;
}

Vantor::Array<Vantor::String> listOf(std::initializer_list<const char*> names)
{
    Vantor::Array<Vantor::String> list(static_cast<int>(names.size()));
    for (const char* name : names)
        list.add(Vantor::String(name));
    return list;
}

} // namespace

// A name's place in this list is its sort rank, so reordering the list reorders what scan
// produces.
const Vantor::Array<Vantor::String>& ZelvikCabinetManager::CabinetReference::NameComparator::cabinetOrder()
{
    static const Vantor::Array<Vantor::String> names =
        listOf({"4x12 Cali OS 2000 V30 TL", "4x12 Cali OS 2000 V30 TR", "4x12 Cali OS 2001 V30 TL",
                "4x12 Cali OS 2001 V30 TR", "4x12 Brit 60 G12VH TL", "4x12 Brit 60 V30 TR"});
    return names;
}

const Vantor::Array<Vantor::String>& ZelvikCabinetManager::CabinetReference::NameComparator::microphoneOrder()
{
    static const Vantor::Array<Vantor::String> names = listOf({"Dyn 57", "Dyn 421 II", "Con 414", "Rib VR1"});
    return names;
}

// Ranks by the cabinet part, then the microphone part, then the microphone's bytes. A part not in
// its list gets -1 from indexIn and so comes before the listed ones.
int ZelvikCabinetManager::CabinetReference::NameComparator::compare(const CabinetReference& a,
                                                                    const CabinetReference& b) const
{
    static const Vantor::String separator(" - ");
    const auto split = [](const Vantor::String& name) {
        // "4x12 Brit 60 V30 TR - Dyn 57" has its separator at 19, so the cabinet is the first 19
        // characters and the microphone starts at 22. A name without a separator is all cabinet,
        // with an empty microphone.
        const int64_t at = name.indexOf(separator);
        if (at < 0)
            return std::make_pair(name, Vantor::String(""));
        return std::make_pair(name.substring(0, at), name.substring(at + separator.length()));
    };
    const auto [cabinetA, microphoneA] = split(a.name);
    const auto [cabinetB, microphoneB] = split(b.name);

    const int orderA = indexIn(cabinetOrder(), cabinetA);
    const int orderB = indexIn(cabinetOrder(), cabinetB);
    if (orderA != orderB)
        return orderA < orderB ? -1 : 1;
    const int microphoneOrderA = indexIn(microphoneOrder(), microphoneA);
    const int microphoneOrderB = indexIn(microphoneOrder(), microphoneB);
    if (microphoneOrderA != microphoneOrderB)
        return microphoneOrderA < microphoneOrderB ? -1 : 1;

    // Byte order of the UTF-8 texts, a prefix first.
    const int64_t lengthA = microphoneA.getNumBytes(false);
    const int64_t lengthB = microphoneB.getNumBytes(false);
    // Only unlisted microphones can still differ here: "Con 4" and "Con 41" agree over the 5
    // common bytes, so the shorter comes first. With a common length of 0 memcmp is skipped, as it
    // must not be given a null pointer even for zero bytes.
    const int64_t common = std::min(lengthA, lengthB);
    const int byBytes =
        common > 0 ? std::memcmp(microphoneA.toRawUTF8(), microphoneB.toRawUTF8(), static_cast<size_t>(common)) : 0;
    if (byBytes != 0)
        return byBytes < 0 ? -1 : 1;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

ZelvikCabinetManager::ZelvikCabinetManager()
    : cabinetExtension(PluginProperties::getInstance().getCabinetFileExtension()),
      cabinetListExtension(PluginProperties::getInstance().getCabinetListFileExtension()),
      scanResult(Vantor::Result::failure(Vantor::String(noFolder)))
{}

ZelvikCabinetManager::ZelvikCabinetManager(const Vantor::File& userFolder, const Vantor::File& builtInFolder)
    : ZelvikCabinetManager()
{
    scan(userFolder, builtInFolder);
}

ZelvikCabinetManager::~ZelvikCabinetManager() = default;

// The first call scans both folders on the calling thread.
ZelvikCabinetManager& ZelvikCabinetManager::getInstance()
{
    static ZelvikCabinetManager manager(PluginProperties::getInstance().getCabinetFolder(),
                                        ZelvikResourceFolders::getBuiltInCabinetFolder());
    return manager;
}

// Entries are appended, not replaced, so the list must be empty on entry. One existing folder is
// enough, and finding no cabinet in it is still a success with an empty list.
void ZelvikCabinetManager::scan(const Vantor::File& userFolder, const Vantor::File& builtInFolder)
{
    const auto isFolder = [](const Vantor::File& folder) {
        return !folder.getPath().isNullOrEmpty() && folder.isDirectory();
    };
    if (!isFolder(userFolder) && !isFolder(builtInFolder)) {
        scanResult = Vantor::Result::failure(Vantor::String(noFolder));
        return;
    }

    // The user's folder is listed first, so its file is the one kept for a name found in both.
    Vantor::Array<Vantor::File> files(16);
    std::map<std::string, Vantor::File> folderOfName;
    for (const Vantor::File* folder : {&userFolder, &builtInFolder}) {
        if (!isFolder(*folder))
            continue;
        for (Vantor::DirectoryIterator it(*folder); it.hasNext();) {
            const Vantor::File file = it.next();
            if (file.getPath().isNullOrEmpty() || file.isDotOrDotDot() || !file.existsAsFile() ||
                !(file.getFileExtension(false) == cabinetExtension))
                continue;
            // emplace refuses a name already present, which drops the built-in file of that name.
            // The keys are compared exactly, so two names that differ only in case are both kept.
            if (folderOfName.emplace(file.getFileName(false).toStdString(), *folder).second)
                files.add(file);
        }
    }
    files.sort(Vantor::File::CaseInsensitiveTypeAndNameComparator::getInstance());

    Vantor::Array<CabinetReference> references(files.count() > 0 ? files.count() : 1);
    for (const Vantor::File& file : files)
        references.add(CabinetReference{file.getFileName(false), NotLoaded});
    references.sort(CabinetReference::NameComparator::getInstance());

    entries.reserve(static_cast<size_t>(references.count()));
    for (const CabinetReference& reference : references) {
        // Held by pointer because an entry contains an atomic and a lock and cannot be moved when
        // the vector grows.
        auto entry = std::make_unique<Entry>();
        entry->name = reference.name;
        entry->folder = folderOfName.at(reference.name.toStdString());
        entries.push_back(std::move(entry));
    }
    scanResult = Vantor::Result::success();
}

Vantor::Array<ZelvikCabinetManager::CabinetReference> ZelvikCabinetManager::getCabinetReferences() const
{
    assertNotAudioThread();
    Vantor::Array<CabinetReference> references(getNumCabinets() > 0 ? getNumCabinets() : 1);
    // The states are a snapshot read without the entry locks; a load on another thread can change
    // them at any moment.
    for (const auto& entry : entries)
        references.add(CabinetReference{entry->name, entry->state.load(std::memory_order_relaxed)});
    return references;
}

bool ZelvikCabinetManager::hasCabinet(const Vantor::String& name) const
{
    return indexOfCabinet(name) >= 0;
}

int ZelvikCabinetManager::indexOfCabinet(const Vantor::String& name) const
{
    assertNotAudioThread();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

// Once the file is open there is no early return, so closeFile is reached on success and failure
// alike. bytes changes only through the swap after a full read; an empty or oversized file or a
// short read leaves it as it was.
bool ZelvikCabinetManager::readPackageFile(const Vantor::File& file, Vantor::HeapBlock<unsigned char>& bytes)
{
    if (file.getPath().isNullOrEmpty())
        return false;
    Vantor::platform::FileHandle handle = Vantor::platform::invalidFileHandle;
    int64_t size = 0;
    if (Vantor::platform::openRegularFileForReading(file.getPath().toRawUTF8(), handle, size) != 0)
        return false;
    bool ok = size > 0 && static_cast<uint64_t>(size) <= maxPackageFileBytes;
    if (ok) {
        Vantor::HeapBlock<unsigned char> block(size);
        int64_t bytesRead = 0;
        ok = block.data() != nullptr && Vantor::platform::readBytes(handle, block.data(), size, bytesRead) == 0 &&
             bytesRead == size;
        if (ok)
            bytes.swapWith(block);
    }
    Vantor::platform::closeFile(handle);
    return ok;
}

// The first caller does the work under the entry's lock; others asking for the same cabinet wait
// and then find its outcome, while other cabinets load undisturbed. A failure is final: the first
// call returns the package's reason if it had one, later calls just "KO".
Vantor::Result ZelvikCabinetManager::loadCabinet(int index)
{
    assertNotAudioThread();
    if (!isValidIndex(index))
        return failedLoad();
    Entry& entry = *entries[static_cast<size_t>(index)];
    const std::scoped_lock guard(entry.lock);

    const int32_t state = entry.state.load(std::memory_order_relaxed);
    if (hasFailed(state))
        return failedLoad();
    if (state == Loaded)
        return Vantor::Result::success();
    entry.state.store(Loading, std::memory_order_relaxed);

    const Vantor::File file = entry.folder.getSafeChildFile(entry.name + "." + cabinetExtension);
    Vantor::HeapBlock<unsigned char> bytes;
    if (!readPackageFile(file, bytes)) {
        entry.state.store(OpenFailed, std::memory_order_relaxed);
        return failedLoad();
    }
    Vantor::ZipFile::Limits limits;
    limits.maxMemberBytes = ZelvikCabinet::maxEntryBytes;
    // 64 MB for the responses plus 1 MB for the configuration, 65 MB in all.
    limits.maxArchiveBytes = ZelvikCabinet::maxTotalEntryBytes + ZelvikCabinet::maxConfigBytes;
    Vantor::ZipFile package(bytes, limits);
    // Bytes that list no member are no archive (or one past the size limits), not a package that was rejected.
    if (package.getNumEntries() == 0) {
        entry.state.store(OpenFailed, std::memory_order_relaxed);
        return failedLoad();
    }

    entry.cabinet = std::make_unique<ZelvikCabinet>(package);
    const Vantor::Result status = entry.cabinet->status;
    // A relaxed store orders nothing, so seeing Loaded does not entitle another thread to read
    // entry.cabinet; that takes the lock.
    entry.state.store(status.wasOk() ? Loaded : PackageFailed, std::memory_order_relaxed);
    return status;
}

// A bad index or a failed load gives the transparent cabinet. A loaded entry is not built again,
// so later calls return the same pointer.
ZelvikCabinet* ZelvikCabinetManager::getCabinet(int index)
{
    if (!loadCabinet(index).wasOk())
        return getTransparentCabinet();
    // The pointer was set before the entry's lock was last released, which loadCabinet has taken since.
    return entries[static_cast<size_t>(index)]->cabinet.get();
}

int ZelvikCabinetManager::getNextCabinetIndex(int current, bool load)
{
    return step(current, load, 1);
}

int ZelvikCabinetManager::getPreviousCabinetIndex(int current, bool load)
{
    return step(current, load, -1);
}

// Tries each entry at most once, wrapping at the ends. With 3 cabinets and current 1, going
// forward tries 2, 0 and then 1 itself, so current can come back as the answer; -1 means that all
// have failed or the list is empty.
int ZelvikCabinetManager::step(int current, bool load, int direction)
{
    assertNotAudioThread();
    const int n = getNumCabinets();
    if (n == 0)
        return -1;
    if (!isValidIndex(current))
        current = -1;
    // From -1, forward starts at 0 and backward at n - 1.
    int candidate = direction > 0 ? (current + 1 == n ? 0 : current + 1) : (current <= 0 ? n - 1 : current - 1);
    for (int tried = 0; tried < n; ++tried) {
        // The result is dropped because the state read next tells whether the load failed.
        if (load)
            (void)loadCabinet(candidate);
        if (!hasFailed(entries[static_cast<size_t>(candidate)]->state.load(std::memory_order_relaxed)))
            return candidate;
        candidate = direction > 0 ? (candidate + 1 == n ? 0 : candidate + 1) : (candidate == 0 ? n - 1 : candidate - 1);
    }
    return -1;
}
