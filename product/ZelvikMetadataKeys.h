#pragma once

#include "product/chain/ZelvikCabinetKeys.h"

namespace Vantor {
class Program;
namespace juce_ext {
class AudioApplication;
}
} // namespace Vantor

/** The keys of the product's program metadata (stored in every program) and session metadata (stored with the
    processor state, in no program), the texts of their enumerated values, and their defaults.

    The ten slot keys are the slot names of Zelvik::Slot; the cabinet keys and type values come from
    ZelvikCabinetKeys, which the signal chain shares. The constants are NUL-terminated texts that live as long as
    the process; any thread.
*/
class ZelvikMetadataKeys : public ZelvikCabinetKeys
{
public:
    // Program metadata. The slot keys hold the module program of their slot, or void for an empty slot.
    static constexpr const char* stompbox1 = "Stompbox 1";
    static constexpr const char* stompbox2 = "Stompbox 2";
    static constexpr const char* stompbox3 = "Stompbox 3";
    static constexpr const char* stompbox4 = "Stompbox 4";
    static constexpr const char* amplifier = "Amplifier";
    static constexpr const char* cabinet = "Cabinet";
    static constexpr const char* effect1 = "Effect 1";
    static constexpr const char* effect2 = "Effect 2";
    static constexpr const char* effect3 = "Effect 3";
    static constexpr const char* effect4 = "Effect 4";
    // The six cabinet keys (cab1Model ... cab2Type) are ZelvikCabinetKeys'.
    /** Bools: the cabinet panel moves the other cabinet's counterpart with the distance, HPF or LPF control. */
    static constexpr const char* cabsLinkDistance = "CabsLinkDistance";
    static constexpr const char* cabsLinkHPF = "CabsLinkHPF";
    static constexpr const char* cabsLinkLPF = "CabsLinkLPF";
    /** routingMono, routingMonoStereo or routingStereo. */
    static constexpr const char* routing = "Routing";
    /** Number, the program's tempo in beats per minute. */
    static constexpr const char* presetBpm = "Preset BPM";
    /** The program's own MIDI bindings, or void. */
    static constexpr const char* midiBindings = "MIDI Bindings";

    // Session metadata.
    /** Number, normalised input level. */
    static constexpr const char* inputLevel = "InputLevel";
    /** Number, normalised tuner sensitivity. */
    static constexpr const char* tunerSensitivity = "TunerSensitivity";
    /** Bool, the footer's small tuner shown. */
    static constexpr const char* tunerMiniVisibility = "TunerMiniVisibility";
    /** Number, the editor's scale. */
    static constexpr const char* guiScalingFactor = "GUIScalingFactor";
    /** Void while the routing is free, else the routing value it is locked to. */
    static constexpr const char* routingLocked = "RoutingLocked";
    /** String: "Stomps", "Amp", "Cab" or "Effects". */
    static constexpr const char* activeView = "ActiveView";

    // Values.
    // cabTypeInternal and cabTypeExternal are ZelvikCabinetKeys'.
    static constexpr const char* routingMono = "Mono";
    static constexpr const char* routingMonoStereo = "Mono/Stereo";
    static constexpr const char* routingStereo = "Stereo";
    static constexpr const char* activeViewAmp = "Amp";

    /** Declares every program key with its default on `program`, in this order: the ten slot keys (void), the four
        cabinet model and path keys (void), the two type keys (cabTypeInternal), the three link keys (false),
        "Routing" ("Mono"), "Preset BPM" (120.0), "MIDI Bindings" (void). Message thread; allocates. */
    static void addProgramDefaults(Vantor::Program& program);

    /** Stores every session key's default without validation or notification (addSessionMetadata), in this order:
        "InputLevel" 0.5, "TunerSensitivity" 0.5, "TunerMiniVisibility" false, "GUIScalingFactor" 0.75,
        "RoutingLocked" void, "ActiveView" "Amp". Message thread; allocates. */
    static void addSessionDefaults(Vantor::juce_ext::AudioApplication& application);

    ZelvikMetadataKeys() = delete;
};
