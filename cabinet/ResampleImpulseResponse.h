#pragma once

#include "core/Result.h"

#include <cstdint>

namespace Vantor {

/** Converts inputLength samples of an impulse response recorded at inputRate (Hz) to outputRate (Hz) in one go,
    writing exactly outputLength samples to output: the converted response, cut or padded with zeros at its end.

    A linear-phase band-limiting resampler of 28-bit quality (about 170 dB of alias rejection) keeps everything below
    98 % of the lower of the two Nyquist frequencies; the result is aligned with the input (no added delay) and not
    scaled. Equal rates copy the input. Callers usually ask for (int) (inputLength * outputRate / inputRate) + 1
    samples.

    Fails, with output zeroed where there is one, for a null buffer, a negative length, a rate that is not a finite
    positive number or a ratio that would make the converted response absurdly long (over 2^28 samples). Any thread;
   allocates, so never on the audio thread.
*/
Result resampleImpulseResponse(const float* input, int32_t inputLength, float* output, int32_t outputLength,
                               float inputRate, float outputRate);

} // namespace Vantor
