#pragma once

namespace Vantor {

/** Interface of one 2x polyphase IIR half-band stage (upsampler or downsampler). */
template <typename T>
class BasePolyphaseIIR2XResampler
{
public:
    virtual ~BasePolyphaseIIR2XResampler() = default;

    /** Clears the filter state of both channels. Real-time safe. */
    virtual void reset() noexcept = 0;

    /** Sets every coefficient to 0, turning the stage into a plain sample repeater or decimator. Real-time safe. */
    virtual void clearCoefficients() noexcept = 0;

    /** Informs the stage of the block size it will see; a stage needs no block-dependent memory, so this does
        nothing. */
    virtual void setBlockSize(int blockSize) noexcept = 0;
};

} // namespace Vantor
