#pragma once

#include "services/exchange/juce/MirrexPluginInterface.h"
#include "services/exchange/juce/ProfileImageCache.h"
#include "services/local/IPluginProcReportHandler.h"

#include <memory>

/** Scaffolding of the preset-sharing manager until the service client exists: it owns the product binding it was
    given and hands out the process-wide usage-report handler. Sign-in, upload and the periodic checks come later.
*/
class MirrexManager
{
public:
    /** Takes ownership of the binding (null allowed). Message thread. */
    explicit MirrexManager(std::unique_ptr<MirrexPluginInterface> binding);

    /** Deletes the binding. */
    ~MirrexManager();

    MirrexManager(const MirrexManager&) = delete;
    MirrexManager& operator=(const MirrexManager&) = delete;

    /** The process-wide report handler (ReportHandler), created on first use with the process-wide automatic
        sign-in manager of the binding as its way to the service. Any thread; may allocate; the first call opens the
        local database. */
    std::shared_ptr<IPluginProcReportHandler> getReportHandler() const;

    /** The binding given at construction. */
    MirrexPluginInterface* getPluginInterface() const noexcept { return binding.get(); }

    /** The process-wide profile picture cache, shared by every manager. Message thread. */
    ProfileImageCache& getProfileImageCache() const noexcept { return *profileImageCache; }

private:
    std::unique_ptr<MirrexPluginInterface> binding;
    juce::SharedResourcePointer<ProfileImageCache> profileImageCache;
};
