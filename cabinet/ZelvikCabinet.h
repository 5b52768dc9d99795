#pragma once

#include "cabinet/Azimut4.h"

#include <array>
#include <memory>

/** One loaded built-in cabinet: the grid of impulse responses the Azimut4 processors render from, and the
    electrical load its loudspeaker presents to the amplifiers' power stages.

    Scaffolding: until cabinet packages can be read, a cabinet holds an empty handler and the load it was built
    with; only the transparent cabinet exists in the product.
*/
class ZelvikCabinet
{
public:
    /** Number of speaker-load values. */
    static constexpr int speakerLoadSize = 11;
    using SpeakerLoad = std::array<double, speakerLoadSize>;

    /** The load the chain uses for a cabinet with no loaded model: 0, 4, 0.001, 0.001, 0.001, 14382, 0.0105, then
        four times 1e-12. */
    static const SpeakerLoad defaultSpeakerLoad;

    /** A cabinet with its own (empty) handler and the given load. Allocates. */
    explicit ZelvikCabinet(const SpeakerLoad& load);

    /** The pass-through cabinet with the default speaker load: function-static, built on first use (thread-safe),
        destroyed at exit; never null. */
    static ZelvikCabinet* getTransparentCabinet();

    /** The loudspeaker's electrical model, in the order the amplifiers' power-amp filters read it. */
    SpeakerLoad speakerLoad;
    /** The response grid for the Azimut4 processors, owned; kept alive as long as the cabinet. */
    std::unique_ptr<Vantor::Azimut4::IRHandler> irHandler;
};
