#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Indices of the service's endpoints in MirrexServiceConfig::endpointUrls. */
enum MirrexEndpoint
{
    mirrexRegister = 0,
    mirrexLogin,
    mirrexLoginV2,
    mirrexPresets,
    mirrexPresetsMultiple,
    mirrexPresetsFolders,
    mirrexPresetsFoldersOneShot,
    mirrexActionsDownload,
    mirrexActionsLike,
    mirrexActionsBookmark,
    mirrexUserActionsFollow,
    mirrexUserInfo,
    mirrexUserFollowers,
    mirrexUserFollowees,
    mirrexTessaryJobs,
    mirrexUsageReports,
    mirrexSearchUser,
    mirrexUserAnnouncements,
    mirrexUserConfigSync,
    mirrexDownloadablePacks,
    mirrexMagicLink,
    mirrexProductDataBroadcast,
    mirrexNumEndpoints
};

/** The configuration of one service client: product identity, endpoint addresses, local files and the connection
    time-out. A plain value; copied into every client. */
struct MirrexServiceConfig
{
    /** Stores the arguments, builds every endpoint URL as `baseUrl` followed directly by its path (so the base ends
        without "/"), computes the system information and sets the time-out to 10000 ms. Any thread; allocates. */
    MirrexServiceConfig(juce::String productId, const juce::String& baseUrl, juce::String productName,
                        juce::String productVersion, juce::String presetApiVersion, juce::File loginFile,
                        juce::File databaseFile, juce::File imageCacheFolder);

    /** The path of each endpoint, by index. */
    static const std::array<const char*, mirrexNumEndpoints> endpointPaths;

    /** Product identifier, sent by the data requests as "product_type". */
    juce::String productId;
    /** Full URL of each endpoint, by MirrexEndpoint index. */
    std::array<juce::String, mirrexNumEndpoints> endpointUrls;
    /** Value of "Orvane-Product-Name". */
    juce::String productName;
    /** Value of "Orvane-Product-Version". */
    juce::String productVersion;
    /** Value of "Orvane-Preset-API-Version". */
    juce::String presetApiVersion;
    /** Value of "Orvane-System-Information": plug-in wrapper type, operating system and host, joined by "||". */
    juce::String systemInformation;
    /** The stored-login file. */
    juce::File loginFile;
    /** The local database file. */
    juce::File databaseFile;
    /** The folder of cached profile pictures. */
    juce::File imageCacheFolder;
    /** Connection time-out of every request, in milliseconds. */
    int timeoutMs = 10000;
    /** How long a worker waits for a profile picture before it goes on without it, in milliseconds. */
    int profileImageWaitMs = 10000;
};
