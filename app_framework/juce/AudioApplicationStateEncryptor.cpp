/*
 * Copies a state blob byte for byte, sizing the output before anything is written.
 */
#include "app_framework/juce/AudioApplicationStateEncryptor.h"

#include <cstring>

namespace Vantor::juce_ext {

Result DummyAudioApplicationStateEncryptor::copy(const StateBytes& input, StateBytes& output)
{
    if (!output.setSize(input.size()))
        return Result::failure("Not enough memory for the state.");
    // memcpy needs valid pointers even for zero bytes.
    if (input.size() > 0)
        std::memcpy(output.data(), input.data(), static_cast<std::size_t>(input.size()));
    return Result::success();
}

} // namespace Vantor::juce_ext
