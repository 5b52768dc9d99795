#pragma once

#include "cabinet/ZelvikCabinet.h"
#include "core/Result.h"
#include "core/String.h"

/** The cabinet library: the built-in cabinets by name, loaded synchronously on the calling thread.

    Scaffolding: until cabinet files can be found and read, the product's library holds no cabinet, so every model
    name resolves to the transparent cabinet. The operations are virtual so that a library with cabinets (a test
    library now, the file-backed one later) serves the chain through the same interface.

    Threads: the message thread (program loading and the cabinet views).
*/
class ZelvikCabinetManager
{
public:
    /** An empty library. Tests build their own; the product uses getInstance. */
    ZelvikCabinetManager() = default;
    virtual ~ZelvikCabinetManager() = default;

    ZelvikCabinetManager(const ZelvikCabinetManager&) = delete;
    ZelvikCabinetManager& operator=(const ZelvikCabinetManager&) = delete;

    /** The process-wide library, created on first use (thread-safe) and destroyed at exit. */
    static ZelvikCabinetManager& getInstance();

    /** Whether the library has an entry of that name; false here. */
    virtual bool hasCabinet(const Vantor::String& name) const;

    /** The index of that entry, -1 when none; -1 here. */
    virtual int indexOfCabinet(const Vantor::String& name) const;

    /** Loads the entry's cabinet; a failure leaves the entry failed. Here every index fails with "No cabinet at index
        " + index. Allocates. */
    virtual Vantor::Result loadCabinet(int index);

    /** The loaded cabinet of the entry, loading it when needed; the transparent cabinet when that fails (always,
        here). Never null. */
    virtual ZelvikCabinet* getCabinet(int index);

    /** The function-static pass-through cabinet (ZelvikCabinet::getTransparentCabinet). */
    static ZelvikCabinet* getTransparentCabinet() { return ZelvikCabinet::getTransparentCabinet(); }
};
