#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens a file or a web address with the desktop's default application for it.

    The opener is started as the program "xdg-open" with the target as its one argument, from an argument vector and
    never through a shell, so no text of the target is ever interpreted as a command, and an executable file is
    opened like any other instead of being run. Message thread only.
*/
namespace ZelvikLauncher {

/** Starts a program from its argument vector (program first); whether it started. */
using Starter = std::function<bool(const juce::StringArray& arguments)>;

/** Starts {"xdg-open", `target`} through the current starter; whether it started. Allocates. */
bool open(const juce::String& target);

/** Replaces the starter (an empty one brings back the one that starts a child process) and returns the one it
    replaced. For tests. */
Starter setStarter(Starter starter);

} // namespace ZelvikLauncher
