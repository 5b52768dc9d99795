#include "ui/editor/ZelvikLauncher.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

/** Starts the program as a child process. The processes are kept until they have ended, so that each is waited for
    and none is left behind as a zombie while the host runs. */
bool startChildProcess(const juce::StringArray& arguments)
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> running;
    running.erase(std::remove_if(running.begin(), running.end(), [](const auto& child) { return !child->isRunning(); }),
                  running.end());
    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start(arguments, 0))
        return false;
    running.push_back(std::move(child));
    return true;
}

ZelvikLauncher::Starter& currentStarter()
{
    static ZelvikLauncher::Starter starter;
    return starter;
}

} // namespace

bool ZelvikLauncher::open(const juce::String& target)
{
    const juce::StringArray arguments{"xdg-open", target};
    const Starter& starter = currentStarter();
    return starter ? starter(arguments) : startChildProcess(arguments);
}

ZelvikLauncher::Starter ZelvikLauncher::setStarter(Starter starter)
{
    return std::exchange(currentStarter(), std::move(starter));
}
