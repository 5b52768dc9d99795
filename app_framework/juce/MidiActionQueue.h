#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor::juce_ext {

/** One MIDI binding hit that the audio thread leaves for the message thread: which binding (scope, message kind,
    number and target find it again in the binding tables), the range it carried and when the message arrived. */
struct MidiAction
{
    enum class Kind : int32_t
    {
        specialTarget,
        tap
    };

    Kind kind = Kind::specialTarget;
    int32_t scope = 0;
    int32_t messageKind = 0;
    int32_t number = -1;
    int32_t target = -1;
    float min = 0.0f;
    float max = 1.0f;
    /** Milliseconds on the monotonic clock of MidiActionQueue::nowMs. */
    int64_t timeMs = 0;
};

/** A fixed ring of MidiActions from one producer thread (the audio thread) to one consumer thread (the message
    thread). Neither side allocates, locks or waits; a push onto a full ring is refused. */
class MidiActionQueue
{
public:
    /** Actions the ring holds at once: far more binding hits than a block of MIDI brings before the message thread
        runs again. */
    static constexpr uint32_t capacity = 128;

    /** Appends `action`; false when the ring is full. Producer thread only; never allocates. */
    bool push(const MidiAction& action) noexcept
    {
        const uint32_t written = numWritten.load(std::memory_order_relaxed);
        if (written - numRead.load(std::memory_order_acquire) >= capacity)
            return false;
        slots[written % capacity] = action;
        numWritten.store(written + 1, std::memory_order_release);
        return true;
    }

    /** Takes the oldest action into `action`; false when the ring is empty. Consumer thread only. */
    bool pop(MidiAction& action) noexcept
    {
        const uint32_t read = numRead.load(std::memory_order_relaxed);
        if (read == numWritten.load(std::memory_order_acquire))
            return false;
        action = slots[read % capacity];
        numRead.store(read + 1, std::memory_order_release);
        return true;
    }

    /** Milliseconds of a monotonic high-resolution clock (unaffected by changes of the wall-clock time). Any thread;
        never allocates. */
    static int64_t nowMs() noexcept;

private:
    std::array<MidiAction, capacity> slots{};
    std::atomic<uint32_t> numWritten{0};
    std::atomic<uint32_t> numRead{0};
};

} // namespace Vantor::juce_ext
