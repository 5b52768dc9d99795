#pragma once

#include "core/HeapBlock.h"
#include "core/Result.h"

namespace Vantor::juce_ext {

/** Byte buffer of the state blob. */
using StateBytes = HeapBlock<unsigned char>;

/** Turns the state bytes of an audio application into the bytes a host stores, and back. Exchangeable, so that a
    product could protect its stored state; the application keeps the pass-through one. Called on the thread that
    saves or restores the state; allocates. */
class AudioApplicationStateEncryptor
{
public:
    virtual ~AudioApplicationStateEncryptor() = default;
    /** Fills the empty `output` with the stored form of `input`. */
    virtual Result encrypt(const StateBytes& input, StateBytes& output) = 0;
    /** Fills the empty `output` with the state bytes that `input` was made from. */
    virtual Result decrypt(const StateBytes& input, StateBytes& output) = 0;
};

/** The pass-through encryptor: both directions copy the bytes unchanged. Fails only when the copy cannot be
    allocated. */
class DummyAudioApplicationStateEncryptor final : public AudioApplicationStateEncryptor
{
public:
    Result encrypt(const StateBytes& input, StateBytes& output) override { return copy(input, output); }
    Result decrypt(const StateBytes& input, StateBytes& output) override { return copy(input, output); }

private:
    static Result copy(const StateBytes& input, StateBytes& output);
};

} // namespace Vantor::juce_ext
