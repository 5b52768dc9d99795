#pragma once

#include <memory>
#include <mutex>

/** The shared instance behind a look-and-feel's Usage holds: made by the first hold, destroyed with the last, so
    that no look-and-feel outlives JUCE when a plug-in is unloaded. `onAcquire` runs under the lock on every new
    hold and `onRelease` before the last hold destroys the instance. Allocates; not for the audio thread. */
template <typename LookAndFeel>
class SharedLookAndFeelHold
{
public:
    template <typename Make, typename OnAcquire>
    LookAndFeel& acquire(Make make, OnAcquire onAcquire)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (instance == nullptr)
            instance = make();
        ++holders;
        onAcquire(*instance);
        return *instance;
    }

    template <typename OnRelease>
    void release(OnRelease onRelease)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (--holders > 0)
            return;
        onRelease(*instance);
        instance.reset();
    }

    LookAndFeel* get()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return instance.get();
    }

private:
    std::mutex mutex;
    std::unique_ptr<LookAndFeel> instance;
    int holders = 0;
};
