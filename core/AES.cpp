/*
 * Implements AES-128 on tables computed at compile time from arithmetic in GF(2^8). Both public
 * calls first copy the input into the output, then expand the key into eleven round keys and
 * transform the output in place, block by block. Encryption writes the padding before the rounds;
 * decryption can check and strip it only after them. The tables are constants, so calls share no
 * mutable state.
 */
#include "core/AES.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Vantor {
namespace {

using Table = std::array<uint8_t, 256>;
using Block = uint8_t[16];
using Schedule = std::array<uint8_t, 176>;

// Multiplies by x in GF(2^8). When the top bit is shifted out, XOR with 0x1b reduces the result to
// a byte: 0x57 gives 0xae, and 0xae gives 0x47.
constexpr uint8_t xtime(uint8_t a)
{
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

// Adds up, by XOR, the doublings of a selected by the bits of b. For 0x57 times 0x13, bits 0, 1
// and 4 select 0x57, 0xae and 0x07, which give 0xfe.
constexpr uint8_t gfMultiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0) {
        if ((b & 1) != 0)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

constexpr uint8_t rotateLeft(uint8_t value, int shift)
{
    return static_cast<uint8_t>((value << shift) | (value >> (8 - shift)));
}

// The multiplicative inverse in GF(2^8) is a^254; 0 maps to 0 as FIPS-197 requires.
constexpr uint8_t gfInverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t square = a;
    // 254 is binary 11111110, so the result collects a^2, a^4 and so on up to a^128, whose
    // exponents add up to 254.
    for (int exponent = 254; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0)
            result = gfMultiply(result, square);
        square = gfMultiply(square, square);
    }
    return a == 0 ? 0 : result;
}

constexpr Table makeSBox()
{
    Table box{};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. For
    // i = 1 the inverse is 1, the rotations combine to 0x1f, and XOR with 0x63 gives 0x7c.
    for (int i = 0; i < 256; ++i) {
        const uint8_t b = gfInverse(static_cast<uint8_t>(i));
        box[i] =
            static_cast<uint8_t>(b ^ rotateLeft(b, 1) ^ rotateLeft(b, 2) ^ rotateLeft(b, 3) ^ rotateLeft(b, 4) ^ 0x63);
    }
    return box;
}

// Works only because the box is a permutation: each value occurs once, so every slot is filled. As
// sBox[0x53] is 0xed, inverse[0xed] becomes 0x53.
constexpr Table makeInverse(const Table& box)
{
    Table inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[box[i]] = static_cast<uint8_t>(i);
    return inverse;
}

constexpr Table makeMultiplication(uint8_t factor)
{
    Table table{};
    for (int i = 0; i < 256; ++i)
        table[i] = gfMultiply(static_cast<uint8_t>(i), factor);
    return table;
}

constexpr Table sBox = makeSBox();
constexpr Table inverseSBox = makeInverse(sBox);
// Factors 2 and 3 serve mixColumns; 9, 11, 13 and 14 serve inverseMixColumns.
constexpr Table mul2 = makeMultiplication(2);
constexpr Table mul3 = makeMultiplication(3);
constexpr Table mul9 = makeMultiplication(9);
constexpr Table mul11 = makeMultiplication(11);
constexpr Table mul13 = makeMultiplication(13);
constexpr Table mul14 = makeMultiplication(14);

static_assert(sBox[0x00] == 0x63 && sBox[0x53] == 0xed && sBox[0xff] == 0x16);
static_assert(inverseSBox[0x63] == 0x00);

// Successive doublings in the field, one per derived round key: 128 doubled reduces to 27, then
// 54.
constexpr uint8_t roundConstants[10] = {1, 2, 4, 8, 16, 32, 64, 128, 27, 54};

// Key material must not linger on the stack after a call; a volatile store cannot be optimised away.
void wipe(void* memory, std::size_t bytes) noexcept
{
    auto* p = static_cast<volatile uint8_t*>(memory);
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = 0;
}

void expandKey(const HeapBlock<unsigned char>& key, Schedule& schedule) noexcept
{
    // The zero fill is what extends a short key, since only the given bytes are copied over it.
    schedule.fill(0);
    const std::size_t given = key.size() > 0 ? static_cast<std::size_t>(key.size()) : 0;
    if (given > 0)
        std::memcpy(schedule.data(), key.data(), given < 16 ? given : 16);

    // Words 0 to 3 are the key itself; 44 words make eleven round keys of 16 bytes.
    for (int word = 4; word < 44; ++word) {
        uint8_t t[4];
        std::memcpy(t, &schedule[(word - 1) * 4], 4);
        if (word % 4 == 0) {
            // t[0] is overwritten on the next line but is still needed for t[3].
            const uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(sBox[t[1]] ^ roundConstants[word / 4 - 1]);
            t[1] = sBox[t[2]];
            t[2] = sBox[t[3]];
            t[3] = sBox[first];
        }
        for (int i = 0; i < 4; ++i)
            schedule[word * 4 + i] = static_cast<uint8_t>(schedule[(word - 4) * 4 + i] ^ t[i]);
    }
}

// XOR undoes itself, so both directions use this step. Round 10 reads bytes 160 to 175, the end of
// the schedule.
void addRoundKey(Block state, const Schedule& schedule, int round) noexcept
{
    for (int i = 0; i < 16; ++i)
        state[i] ^= schedule[round * 16 + i];
}

// The state is column-major, as the bytes arrive: byte r + 4c sits in row r of column c.
void substituteAndShift(Block state, const Table& box, bool inverse) noexcept
{
    // A separate buffer is needed because writing in place would destroy bytes that later columns
    // still read.
    Block shifted;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Row r moves by r columns; adding 4 keeps the left operand of % from going negative.
            // For r = 3, c = 0 the source column is 3 forwards and 1 in the inverse.
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            shifted[r + 4 * c] = box[state[r + 4 * from]];
        }
    std::memcpy(state, shifted, 16);
}

void mixColumns(Block state) noexcept
{
    for (int c = 0; c < 4; ++c) {
        uint8_t* a = state + 4 * c;
        // The old column is saved because all four results depend on all four old bytes. The
        // column db 13 53 45 becomes 8e 4d a1 bc.
        const uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<uint8_t>(mul2[a0] ^ mul3[a1] ^ a2 ^ a3);
        a[1] = static_cast<uint8_t>(a0 ^ mul2[a1] ^ mul3[a2] ^ a3);
        a[2] = static_cast<uint8_t>(a0 ^ a1 ^ mul2[a2] ^ mul3[a3]);
        a[3] = static_cast<uint8_t>(mul3[a0] ^ a1 ^ a2 ^ mul2[a3]);
    }
}

// The coefficients form the inverse of the mixColumns matrix. The top left entry of their product
// is 14*2 ^ 11*1 ^ 13*1 ^ 9*3 = 1 in the field.
void inverseMixColumns(Block state) noexcept
{
    for (int c = 0; c < 4; ++c) {
        uint8_t* a = state + 4 * c;
        const uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<uint8_t>(mul14[a0] ^ mul11[a1] ^ mul13[a2] ^ mul9[a3]);
        a[1] = static_cast<uint8_t>(mul9[a0] ^ mul14[a1] ^ mul11[a2] ^ mul13[a3]);
        a[2] = static_cast<uint8_t>(mul13[a0] ^ mul9[a1] ^ mul14[a2] ^ mul11[a3]);
        a[3] = static_cast<uint8_t>(mul11[a0] ^ mul13[a1] ^ mul9[a2] ^ mul14[a3]);
    }
}

void encipherBlock(Block state, const Schedule& schedule) noexcept
{
    addRoundKey(state, schedule, 0);
    for (int round = 1; round < 10; ++round) {
        substituteAndShift(state, sBox, false);
        mixColumns(state);
        addRoundKey(state, schedule, round);
    }
    // The last round has no mixColumns, so decipherBlock starts without inverseMixColumns.
    substituteAndShift(state, sBox, false);
    addRoundKey(state, schedule, 10);
}

void decipherBlock(Block state, const Schedule& schedule) noexcept
{
    addRoundKey(state, schedule, 10);
    for (int round = 9; round > 0; --round) {
        substituteAndShift(state, inverseSBox, true);
        // The key must come off before the columns are unmixed, because encipherBlock adds it
        // after mixing.
        addRoundKey(state, schedule, round);
        inverseMixColumns(state);
    }
    substituteAndShift(state, inverseSBox, true);
    addRoundKey(state, schedule, 0);
}

// 0 when the last block ends in p bytes of value p with p in 1..16, non-zero otherwise; the loop runs over the
// whole block whatever the bytes are, so the time taken says nothing about where the padding went wrong.
unsigned paddingError(const uint8_t* lastBlock) noexcept
{
    const unsigned padding = lastBlock[15];
    // A zero needs its own test, as the loop would then compare nothing. The bitwise | evaluates
    // both sides without a short-circuit branch.
    unsigned error = static_cast<unsigned>(padding == 0) | static_cast<unsigned>(padding > 16);
    for (unsigned i = 0; i < 16; ++i) {
        // All ones when i < padding, because the unsigned difference wraps and sets its top bit;
        // otherwise 0. With padding 3, only bytes 15, 14 and 13 are compared.
        const unsigned inPadding = 0u - ((i - padding) >> (sizeof(unsigned) * 8 - 1));
        error |= inPadding & (lastBlock[15 - i] ^ padding);
    }
    return error;
}

} // namespace

void AES::encryptECB(const HeapBlock<unsigned char>& input, HeapBlock<unsigned char>& output,
                     const HeapBlock<unsigned char>& key)
{
    const int64_t inputSize = input.size() > 0 ? input.size() : 0;
    // 20 bytes get 12 more and become 32; 32 bytes get a whole block and become 48; an empty input
    // becomes one block of sixteen 16s.
    const int64_t padding = blockSize - inputSize % blockSize;
    if (!output.setSize(inputSize + padding)) {
        output.setSize(0);
        return;
    }
    if (inputSize > 0)
        std::memmove(output.data(), input.data(), static_cast<std::size_t>(inputSize));
    std::memset(output.data() + inputSize, static_cast<int>(padding), static_cast<std::size_t>(padding));

    Schedule schedule;
    expandKey(key, schedule);
    for (int64_t offset = 0; offset < output.size(); offset += blockSize)
        encipherBlock(output.data() + offset, schedule);
    wipe(schedule.data(), schedule.size());
}

Result AES::decryptECB(const HeapBlock<unsigned char>& input, HeapBlock<unsigned char>& output,
                       const HeapBlock<unsigned char>& key)
{
    const int64_t inputSize = input.size();
    // Empty input is refused because encryptECB writes at least one block. This also guarantees
    // that the last block read below exists.
    if (inputSize <= 0 || inputSize % blockSize != 0) {
        output.setSize(0);
        return Result::failure("Cipher text is not a whole number of blocks");
    }
    if (!output.setSize(inputSize)) {
        output.setSize(0);
        return Result::failure("Out of memory");
    }
    std::memmove(output.data(), input.data(), static_cast<std::size_t>(inputSize));

    Schedule schedule;
    expandKey(key, schedule);
    for (int64_t offset = 0; offset < inputSize; offset += blockSize)
        decipherBlock(output.data() + offset, schedule);
    wipe(schedule.data(), schedule.size());

    if (paddingError(output.data() + inputSize - blockSize) != 0) {
        // The rejected plain text is overwritten while the block still has its full size; after
        // setSize(0) its length is gone.
        wipe(output.data(), static_cast<std::size_t>(inputSize));
        output.setSize(0);
        return Result::failure("Invalid padding");
    }
    // The check above has proved the last byte to be in 1..16, so the size cannot go negative.
    // With 32 bytes ending in 12, 20 remain.
    output.setSize(inputSize - output.data()[inputSize - 1]);
    return Result::success();
}

} // namespace Vantor
