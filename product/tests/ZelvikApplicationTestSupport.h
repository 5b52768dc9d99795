#pragma once

#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/PluginProperties.h"
#include "app_framework/ProgramBank.h"
#include "core/JSON.h"
#include "core/MessageBroadcaster.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikDefaultProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZelvikApplicationTesting {

/** Every message of a broadcaster, with the payload read during the delivery. Message thread only. */
struct RecordingListener : Vantor::MessageListener
{
    struct Entry
    {
        int32_t type;
        std::string sender;
        float floatPayload = 0.0f;
        int32_t intPayload = 0;
    };

    bool handleMessage(Vantor::MessageBroadcaster&, const Vantor::MessageBroadcaster::Message& message) override
    {
        Entry entry{message.type, message.sender != nullptr ? message.sender : ""};
        const bool fromApplication = message.sender == ZelvikAudioApplication::senderName;
        if (fromApplication && message.type == ZelvikAudioApplication::sampleRateChanged)
            entry.floatPayload = *static_cast<const float*>(message.data);
        if (fromApplication && message.type == ZelvikAudioApplication::blockSizeChanged)
            entry.intPayload = *static_cast<const int32_t*>(message.data);
        if (fromApplication && message.type == ZelvikAudioApplication::moduleParameterChanged) {
            const auto* change = static_cast<const ZelvikAudioApplication::ModuleParameterChange*>(message.data);
            entry.intPayload = change->index;
            entry.floatPayload = change->value;
        }
        entries.push_back(entry);
        if (onMessage)
            onMessage(message);
        return true;
    }

    std::vector<int32_t> types() const
    {
        std::vector<int32_t> result;
        for (const Entry& entry : entries)
            result.push_back(entry.type);
        return result;
    }

    std::vector<Entry> entries;
    std::function<void(const Vantor::MessageBroadcaster::Message&)> onMessage;
};

/** The product's banks folder, fixed for the process (the isolated home of the test executable). */
inline std::filesystem::path banksFolder()
{
    return PluginProperties::getInstance().getProgramBanksFolder().getPath().toStdString();
}

/** Writes bank files of the given bank names (file name = bank name + ".bank") into the banks folder and removes
    the folder again when it goes. */
class ScopedBanks
{
public:
    explicit ScopedBanks(std::initializer_list<const char*> bankNames)
    {
        std::filesystem::create_directories(banksFolder());
        const Vantor::Program program = ZelvikDefaultProgram::build();
        for (const char* name : bankNames) {
            Vantor::ProgramBank bank(Vantor::String(name), program, &PluginProperties::getInstance());
            Vantor::JSONProgramBankPersistenceManager manager;
            const auto file = banksFolder() / (std::string(name) + ".bank");
            const Vantor::Result saved = manager.save(Vantor::File(Vantor::String(file.string())), bank);
            if (saved.failed())
                throw std::runtime_error(saved.getMessage().toStdString());
        }
    }

    ~ScopedBanks()
    {
        std::error_code ignored;
        std::filesystem::remove_all(banksFolder(), ignored);
    }

    ScopedBanks(const ScopedBanks&) = delete;
    ScopedBanks& operator=(const ScopedBanks&) = delete;
};

/** JUCE's application factory set for the scope: the process looks like the standalone program. */
class ScopedStandaloneProcess
{
public:
    ScopedStandaloneProcess() : previous(juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = &createNothing;
    }
    ~ScopedStandaloneProcess() { juce::JUCEApplicationBase::createInstance = previous; }

    ScopedStandaloneProcess(const ScopedStandaloneProcess&) = delete;
    ScopedStandaloneProcess& operator=(const ScopedStandaloneProcess&) = delete;

private:
    static juce::JUCEApplicationBase* createNothing() { return nullptr; }
    juce::JUCEApplicationBase* (*previous)();
};

inline std::string text(const Vantor::String& value)
{
    return value.toRawUTF8() != nullptr ? std::string(value.toRawUTF8()) : std::string();
}

/** A value as JSON text, to compare values of any kind. */
inline std::string json(const Vantor::Variant& value)
{
    return text(Vantor::JSON::toString(value));
}

/** The host parameter's current normalised value. */
inline float hostValue(ZelvikAudioApplication& application, int index)
{
    return application.getParameters()[index]->getValue();
}

} // namespace ZelvikApplicationTesting
