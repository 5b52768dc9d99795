/*
 * Keeps a per-thread count of live scopes, so a thread stays marked until its outermost scope
 * ends.
 */
#include "core/AudioThread.h"

namespace Vantor {

namespace {

thread_local int audioDepth = 0;

} // namespace

AudioThreadScope::AudioThreadScope() noexcept
{
    ++audioDepth;
}

AudioThreadScope::~AudioThreadScope()
{
    --audioDepth;
}

bool AudioThreadScope::isAudioThread() noexcept
{
    return audioDepth > 0;
}

} // namespace Vantor
