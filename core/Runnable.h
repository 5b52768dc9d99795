#pragma once

namespace Vantor {

/** A task that a Thread runs: one call of run on whichever thread runs it. */
class Runnable
{
public:
    virtual ~Runnable() = default;

    /** Does the task. Called on the Thread's own thread once it is started, or on the caller's by Thread::run. A
        task that may take long asks its Thread's threadShouldExit() now and then and returns when it is set. */
    virtual void run() = 0;
};

} // namespace Vantor
