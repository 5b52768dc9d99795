#pragma once

#include "cabinet/AudioFile.h"
#include "cabinet/RadialIR4DCabinetProcessor.h"
#include "core/OwnedPointersArray.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/ZipFile.h"

#include <array>
#include <cstdint>
#include <memory>

/** One built-in cabinet: the impulse responses decoded from its package, the grid that indexes them for the Azimut4
    processors, the electrical load its loudspeaker presents to the amplifiers' power stages, and the outcome of
    building it.

    A package is a zip archive holding "Config.json" (the grid sizes under "IRs", the load under "Load", the render
    settings under "Render") and one wave entry per microphone placement, named "P_Ddd_ALcc_Wrr.wav" (distance dd,
    angle letter L, circle cc, rotation rr). Packages may come from downloads: a package reaches the processors only
    when its status is a success, which needs a complete, consistent grid within fixed size limits; otherwise the
    status is a failure, the handler is null and the cabinet must not be handed out. Entries are read into memory
    only; no entry name is ever used as a path.

    Threads: built on the thread that asks for it, read-only afterwards (the audio thread reads the responses only
    through handlers handed to the processors). Building allocates and reads the archive.
*/
class ZelvikCabinet
{
public:
    /** Number of speaker-load values. */
    static constexpr int speakerLoadSize = 11;
    /** R0, R1, R2, R3, R4, RP, RX (ohms), C1 (farads), L1, L2, L3 (henries), in the order the power stages read. */
    using SpeakerLoad = std::array<double, speakerLoadSize>;

    /** The neutral load of the transparent cabinet, which the chain also uses without a loaded cabinet: 0, 4, 0.001,
        0.001, 0.001, 14382, 0.0105, then four times 1e-12. */
    static const SpeakerLoad defaultSpeakerLoad;

    /** The load a package cabinet holds until its "Load" values are read: 32, 0.9425, 63.685, 8.84, 3.75, 14382,
        0.0105, 0.00044, 0.0004875, 0.00275, 0.003. */
    static const SpeakerLoad initialSpeakerLoad;

    /** The "Load" keys, in the order of the speaker-load values. */
    static const std::array<const char*, speakerLoadSize> speakerLoadKeys;

    /** Size limits a package must keep. */
    static constexpr int64_t maxCells = 4096;
    static constexpr int32_t minLength = 64;
    static constexpr int32_t maxLength = 65536;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;
    static constexpr double maxDistanceMetres = 10.0;
    static constexpr double maxGainLawDb = 60.0;
    static constexpr uint64_t maxConfigBytes = uint64_t{1} << 20;
    static constexpr uint64_t maxEntryBytes = uint64_t{16} << 20;
    static constexpr uint64_t maxTotalEntryBytes = uint64_t{64} << 20;
    /** Name characters a response entry needs: "P", the fields up to the rotation digits, and ".wav". */
    static constexpr int64_t minEntryNameBytes = 18;

    /** Where an entry name places its response. */
    struct GridPosition
    {
        int32_t circle = 0;
        int32_t angle = 0;
        int32_t distance = 0;
        int32_t rotation = 0;
        bool operator==(const GridPosition&) const = default;
    };

    /** A package cabinet read from `package`, which need only live during the call: the initial load, a null
        handler and the success "Not initialized", then loadPackage. Allocates. */
    explicit ZelvikCabinet(Vantor::ZipFile& package);

    /** A cabinet with the given load over the transparent grid (every cell the shared unit impulse, render settings
        cleared) and the success "Transparent Cabinet": what a library built in code hands out. Allocates. */
    explicit ZelvikCabinet(const SpeakerLoad& load);

    /** Deletes the handler, then the decoded files. */
    virtual ~ZelvikCabinet();

    ZelvikCabinet(const ZelvikCabinet&) = delete;
    ZelvikCabinet& operator=(const ZelvikCabinet&) = delete;

    /** The pass-through cabinet: a 2 x 2 x 2 x 2 grid at 44100 Hz whose cells share one 64-sample unit impulse, no
        files, the neutral load and the success "Transparent Cabinet". Function-static, built on first use
        (thread-safe), destroyed at exit; never null. */
    static ZelvikCabinet* getTransparentCabinet();

    /** Reads `package` into this cabinet and answers a copy of `status`: a failure with the reason at the first
        fault found, otherwise the status as it was. Called once, by the package constructor. */
    Vantor::Result loadPackage(Vantor::ZipFile& package);

    /** The grid position an entry name gives by its fixed character positions: distance at 3-4, angle letter at 7
        ("R" or "C" angle 0, anything else angle 1), circle at 8-9, rotation at 12-13; characters past the end of
        the name read as blanks. */
    static GridPosition parseGridPosition(const Vantor::String& name) noexcept;

    /** A two-character decimal field: leading blanks skipped, an optional sign, digits up to the first other
        character; 0 when it holds no number. */
    static int32_t parseTwoDigits(char first, char second) noexcept;

    /** Every impulse-response file decoded from the package, owned; the handler points into their first channels. */
    Vantor::OwnedPointersArray<Vantor::AudioFile> irFiles{16};
    /** The loudspeaker's electrical model. */
    SpeakerLoad speakerLoad;
    /** The response grid for the Azimut4 processors, owned; null unless the cabinet was built without failure. */
    std::unique_ptr<Vantor::RadialIR4DCabinetProcessor::IRHandler> irHandler;
    /** The outcome of building the cabinet; only a success may be handed to the chain. */
    Vantor::Result status;

private:
    Vantor::Result fail(const char* message);
    Vantor::Result readResponses(Vantor::ZipFile& package);
};
