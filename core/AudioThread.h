#pragma once

namespace Vantor {

/** Marks the calling thread as the audio thread for as long as the object lives, so that code which must never run
    there (file reading, loading, locking) can check its caller in debug builds. Nests; no allocation, no lock. Made
    on the audio thread at the start of each block. */
class AudioThreadScope
{
public:
    AudioThreadScope() noexcept;
    ~AudioThreadScope();

    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

    /** Whether the calling thread is inside an AudioThreadScope. Any thread; no allocation. */
    static bool isAudioThread() noexcept;
};

} // namespace Vantor
