#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/** One usage record: which amplifier model one processor instance ran for one block, at which rate, for which
    account, and when.

    The pack name is held in fixed storage inside the record so that building, copying and queueing a record on the
    audio thread never allocates; a longer name is cut at packNameCapacity bytes (the model names are far shorter).
    The account travels as the account provider's generation number, which the handler's insert thread turns into
    the account's e-mail, so that the audio thread copies no text.
*/
struct PluginProcReport
{
    /** The longest pack name kept, in UTF-8 bytes. */
    static constexpr std::size_t packNameCapacity = 31;

    /** Stores the first packNameCapacity bytes of name (never a partial UTF-8 sequence). Any thread; no allocation. */
    void setPackName(std::string_view name) noexcept;
    /** The stored pack name; empty when the amplifier slot held no module. Valid while the record lives. */
    std::string_view getPackName() const noexcept { return {packName, packNameLength}; }

    /** Display name of the model in the amplifier slot, packNameLength bytes of UTF-8. */
    char packName[packNameCapacity + 1] = {};
    std::size_t packNameLength = 0;
    /** The processor's sample rate in Hz, truncated towards zero. */
    int32_t sampleRate = 0;
    /** The block's sample count. */
    int32_t numSamples = 0;
    /** The reporting processor's instance id. */
    int32_t pluginInstanceId = 0;
    /** The account provider's generation number when the block ran (0: nobody has been signed in). */
    uint64_t accountGeneration = 0;
    /** Wall-clock time of the report in milliseconds since 1970-01-01 UTC. */
    int64_t timestamp = 0;
};
