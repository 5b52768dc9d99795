#pragma once

#include "core/HeapBlock.h"
#include "core/Result.h"

namespace Vantor {

/** AES-128 in electronic-codebook mode with PKCS #7 padding: every 16-byte block is enciphered on its own.

    The key is the first 16 bytes of the key block; a shorter key block is extended with zero bytes, a longer one is
    cut. Nothing is kept between calls: each call expands the key into a local schedule and wipes it before it
    returns, so calls may run on any thread at once. Both operations allocate the output; never call them on the
    audio thread.
*/
class AES
{
public:
    AES() = delete;

    /** Pads a copy of `input` with p = 16 - (size mod 16) bytes of value p (1..16, so a whole block when the size is
        already a multiple of 16) and stores its enciphered blocks in `output`, which ends up size + p bytes long.
        When the output cannot be allocated it is left empty. */
    static void encryptECB(const HeapBlock<unsigned char>& input, HeapBlock<unsigned char>& output,
                           const HeapBlock<unsigned char>& key);

    /** Deciphers every block of `input` into `output` and removes the padding. Answers a failure, with `output`
        empty, when the input is empty or not a whole number of blocks, or when the deciphered padding is not p bytes
        of value p with p in 1..16 (which is what a wrong key or damaged bytes almost always give). The padding is
        checked without branching on the secret bytes. */
    static Result decryptECB(const HeapBlock<unsigned char>& input, HeapBlock<unsigned char>& output,
                             const HeapBlock<unsigned char>& key);

    /** Bytes per cipher block and per key. */
    static constexpr int blockSize = 16;
};

} // namespace Vantor
