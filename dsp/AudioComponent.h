#pragma once

namespace Vantor {

/** Empty root of every audio processor. It has no virtual operations and no state; it exists so that code can name
    "something that takes part in audio processing" without depending on the processor contract.
*/
class AudioComponent
{};

} // namespace Vantor
