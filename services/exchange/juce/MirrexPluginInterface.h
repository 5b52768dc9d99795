#pragma once

#include "services/exchange/juce/MirrexClient.h"
#include "services/exchange/juce/MirrexServiceConfig.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace juce {
class Component;
}

/** The binding through which the preset-sharing service reaches the product it serves: its configuration, the
    entity type of its shared presets, the text and name of a shared preset record, the hooks of the upload flows,
    the import of a shared preset into the product's banks and its loading into the current program, and the names of
    extra configuration namespaces. The product implements it once; the service code holds it by reference.

    Unless an operation says otherwise it belongs on the message thread, where the product's banks change.
*/
class MirrexPluginInterface
{
public:
    /** A preset as it travels between the product and the service: who made it, and the service's identifier of
        it. Held through a std::shared_ptr; no lock, used by one thread at a time. */
    class ProgramInterface
    {
    public:
        virtual ~ProgramInterface() = default;
        /** The id of the user who made the preset; empty when unknown. Allocates. */
        virtual std::string getUserId() const = 0;
        /** Stamps the maker's user id; `impersonated` tells that it is a user on whose behalf the upload runs. */
        virtual void setUserId(const std::string& userId, bool impersonated) = 0;
        /** The maker's display name; empty when unknown. Allocates. */
        virtual std::string getUserName() const = 0;
        /** Stamps the maker's display name. */
        virtual void setUserName(const std::string& userName) = 0;
        /** The service's identifier of the preset; empty when it has none. Allocates. */
        virtual std::string getIdFromQV() const = 0;
        /** Stores the service's identifier of the preset. */
        virtual void setIdFromQV(const std::string& id) = 0;
    };

    /** What the service may ask of the plug-in processor. The product's processor implements it. */
    class PluginProcessorInterface
    {
    public:
        virtual ~PluginProcessorInterface() = default;
        /** Whether the processor takes part in uploads of its current program. Message thread. */
        virtual bool isProgramUploadEnabled() const = 0;
        /** Whether the processor takes part in uploads of whole bank folders. Message thread. */
        virtual bool isFolderUploadEnabled() const = 0;
        /** Told when the signed-in session of the service changed. Message thread. */
        virtual void serviceSessionChanged() = 0;
    };

    virtual ~MirrexPluginInterface() = default;

    /** Whether the product offers the service at all. */
    virtual bool isServiceAvailable() const = 0;
    /** A new configuration of the service client, built at each call. Any thread; reads files; allocates. */
    virtual MirrexServiceConfig getServiceConfig() const = 0;
    /** The entity type under which `program` is shared. */
    virtual std::string getEntityType(const ProgramInterface& program) const = 0;
    /** The name under which `program` is shown and uploaded. */
    virtual std::string getProgramName(const ProgramInterface& program) const = 0;
    /** The entity metadata of `program`, a new object that the caller owns. */
    virtual juce::DynamicObject* createMetadataObject(const ProgramInterface& program) const = 0;
    /** The bytes uploaded for `program`; absent when it cannot be written out. */
    virtual std::optional<juce::MemoryBlock> programToString(const ProgramInterface& program) const = 0;
    /** Whether `program` may be uploaded by the user `userId`; a failure carries the reason. */
    virtual juce::Result validateProgramForUpload(const ProgramInterface& program, std::string userId) const = 0;
    /** A warning the upload shows before it goes on; absent for none. */
    virtual std::optional<std::string> getUploadWarning(const ProgramInterface& program) const = 0;
    /** The record that is uploaded in place of `program`. */
    virtual std::shared_ptr<ProgramInterface>
    prepareProgramForUpload(std::shared_ptr<ProgramInterface> program) const = 0;
    /** A record made from `size` bytes of a preset of `entityType` from the service; empty when the bytes or the
        type are not acceptable. Never throws. Any thread; allocates. */
    virtual std::shared_ptr<ProgramInterface> createProgramFromData(const void* data, std::size_t size,
                                                                    std::string entityType) const = 0;
    /** Imports `program` as `presetName` into the bank `bankName`, writing the bank's file. */
    virtual juce::Result importProgram(const ProgramInterface& program, std::string bankName, std::string presetName,
                                       std::string entityType) = 0;
    /** The failure that importProgram would give for these names before reading the preset; changes nothing. */
    virtual juce::Result checkProgramImport(std::string bankName, std::string presetName,
                                            std::string entityType) const = 0;
    /** The names of the banks a preset of `entityType` can be imported into. */
    virtual juce::StringArray getWritableBankNames(std::string entityType) const = 0;
    /** A display text for `count` presets of `entityType`. */
    virtual std::string getEntityTypeText(int count, std::string entityType) const = 0;
    /** The further entity types the product can show without loading them. */
    virtual std::vector<std::string> getDisplayOnlyEntityTypes() const = 0;
    /** The configuration namespaces that are synchronised with the service. Any thread. */
    virtual std::vector<std::string> getSyncedConfigNamespaces() const = 0;
    /** The configuration namespaces that stay on this machine. Any thread. */
    virtual std::vector<std::string> getLocalConfigNamespaces() const = 0;
    /** Whether presets of `entityType` can be imported and loaded. */
    virtual bool isEntityTypeSupported(std::string entityType) const = 0;
    /** Loads `program` into the current program and applies it. */
    virtual juce::Result loadProgram(const ProgramInterface& program) = 0;
    /** A display text for a preset of the service. */
    virtual std::string getPresetText(const MirrexClient::PresetInfo& preset) const = 0;
    /** The component the service's windows attach to; null for the main editor. */
    virtual juce::Component* getHostComponent() const = 0;
    /** Whether uploads are offered. */
    virtual bool isUploadAvailable() const = 0;
    /** Whether imports of shared presets are offered. */
    virtual bool isImportAvailable() const = 0;
};
