#pragma once

#include "services/exchange/juce/MirrexPluginInterface.h"

#include <juce_core/juce_core.h>

#include <string>

class ZelvikAudioApplication;

/** The product's folder below a documents or data folder, "Orvane/Mirelune/Oskevar". */
extern const std::string productFolderPath;

/** The product's binding to the preset-sharing service. Presets travel as whole signal chains, entity type
    "full_signal_chain", in TessaryProgram records; imports go into the application's program banks and their files
    in the banks folder.

    The service folder (common application data + productFolderPath) holds the stored login ".qv", its key file
    ".qvkey", the database ".dbqv" and "img_cache". The base address is the production address unless the override
    file (user documents + productFolderPath + "/mirrex_service_url.txt") exists: then its trimmed text when that is
    an https address with a host and without user info, query or fragment, or an http address of a loopback host,
    otherwise the development address.

    The bank operations change the application's banks without a lock: message thread only.
*/
class ZelvikMirrexImpl final : public MirrexPluginInterface
{
public:
    /** The base addresses of the service. */
    struct ServiceAddresses
    {
        juce::String production{"https://exchange.orvane.invalid"};
        juce::String development{"https://dev.exchange.orvane.invalid"};
    };

    /** The only entity type of this product. */
    static constexpr const char* entityType = "full_signal_chain";
    /** The largest preset createProgramFromData accepts, in bytes. */
    static constexpr std::size_t maxPresetBytes = 8u * 1024u * 1024u;
    /** The longest override file that is read, in bytes. */
    static constexpr int maxOverrideFileBytes = 2048;

    /** Serves `application` (not owned; it outlives the binding) with the given base addresses. */
    ZelvikMirrexImpl(ZelvikAudioApplication& application, ServiceAddresses addresses);
    /** Serves `application` with the default base addresses. */
    explicit ZelvikMirrexImpl(ZelvikAudioApplication& application);

    /** The service folder: common application data + productFolderPath. Any thread. */
    static juce::File getServiceFolder();
    /** The override file of the base address. Any thread. */
    static juce::File getOverrideFile();
    /** Whether `address` (already trimmed) may replace the production address. Any thread. */
    static bool isAcceptableOverride(const juce::String& address);

    bool isServiceAvailable() const override { return true; }
    MirrexServiceConfig getServiceConfig() const override;
    std::string getEntityType(const ProgramInterface&) const override { return entityType; }
    std::string getProgramName(const ProgramInterface& program) const override;
    juce::DynamicObject* createMetadataObject(const ProgramInterface&) const override
    {
        return new juce::DynamicObject();
    }
    /** The record's JSON on one line, members in key order, non-ASCII text as UTF-8; absent when the record holds
        text that is not valid UTF-8. */
    std::optional<juce::MemoryBlock> programToString(const ProgramInterface& program) const override;
    juce::Result validateProgramForUpload(const ProgramInterface&, std::string) const override
    {
        return juce::Result::ok();
    }
    std::optional<std::string> getUploadWarning(const ProgramInterface&) const override { return std::nullopt; }
    std::shared_ptr<ProgramInterface> prepareProgramForUpload(std::shared_ptr<ProgramInterface> program) const override
    {
        return program;
    }
    /** A TessaryProgram for "full_signal_chain" bytes of at most maxPresetBytes that hold a JSON object or null
        (nested at most as deep as the service client parses); an empty pointer otherwise. */
    std::shared_ptr<ProgramInterface> createProgramFromData(const void* data, std::size_t size,
                                                            std::string type) const override;
    /** Adds the preset to a loaded bank (merged with the bank's file, which is replaced as one step and then lists
        "Default Program" 0; the preset becomes the loaded bank's current program), or makes a new bank of it when
        none of that name is loaded and no file of that name exists (the current bank stays current). Fails with
        "Invalid entity type", "Invalid bank name", "Failed to parse Preset: invalid format", the name-clash failure
        or the saving failure; after a failure the banks and their files are as they were. */
    juce::Result importProgram(const ProgramInterface& program, std::string bankName, std::string presetName,
                               std::string type) override;
    juce::Result checkProgramImport(std::string bankName, std::string presetName, std::string type) const override;
    /** The names of the banks that are not read-only, in the aggregator's order. */
    juce::StringArray getWritableBankNames(std::string type) const override;
    std::string getEntityTypeText(int, std::string) const override { return {}; }
    std::vector<std::string> getDisplayOnlyEntityTypes() const override { return {}; }
    std::vector<std::string> getSyncedConfigNamespaces() const override { return {}; }
    std::vector<std::string> getLocalConfigNamespaces() const override { return {}; }
    bool isEntityTypeSupported(std::string type) const override { return type == entityType; }
    /** Copies the preset's values into the current program and applies it; "Failed to parse Preset: invalid
        format" when the record is not a program. */
    juce::Result loadProgram(const ProgramInterface& program) override;
    std::string getPresetText(const MirrexClient::PresetInfo&) const override { return {}; }
    juce::Component* getHostComponent() const override { return nullptr; }
    bool isUploadAvailable() const override { return true; }
    bool isImportAvailable() const override { return true; }

    /** The processor given at construction. */
    ZelvikAudioApplication& getApplication() const noexcept { return application; }

private:
    ZelvikAudioApplication& application;
    ServiceAddresses addresses;
};
