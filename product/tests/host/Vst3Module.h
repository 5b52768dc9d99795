#pragma once

#include <juce_core/juce_core.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <string>

/** The built bundle's binary opened as a VST3 host opens it: dlopen, ModuleEntry, then GetPluginFactory; closed in
    the reverse order (the factory released, ModuleExit, dlclose). Objects made from the factory must be released
    before it goes. */
class Vst3Module
{
public:
    Vst3Module()
    {
        const juce::File binary = juce::File(VANTOR_VST3_BUNDLE).getChildFile("Contents/x86_64-linux/Mirelune.so");
        handle = dlopen(binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            error = dlerror();
            return;
        }
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr) {
            error = "the binary exports no ModuleEntry or no GetPluginFactory";
            return;
        }
        if (!entry(handle)) {
            error = "ModuleEntry failed";
            return;
        }
        entered = true;
        factory = getFactory();
        if (factory == nullptr)
            error = "GetPluginFactory answered null";
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose(handle);
    }

    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    /** The module's factory, null when loading failed (see getError). */
    Steinberg::IPluginFactory* getFactory() const noexcept { return factory; }
    const std::string& getError() const noexcept { return error; }

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;
};
