/*
 * Turns a base address and the product's identity into ready-made request URLs and a one-line
 * description of the running environment. Everything is computed once in the constructor, so later
 * users read finished strings.
 */
#include "services/exchange/juce/MirrexServiceConfig.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Position is the key: a path's index here is also its index in `endpointUrls`, so inserting or
// reordering entries shifts both. An initialiser missing at the end would leave a null pointer.
const std::array<const char*, mirrexNumEndpoints> MirrexServiceConfig::endpointPaths = {
    "/v1/register",
    "/v1/login",
    "/v1/login_v2",
    "/v1/presets",
    "/v1/presets/multiple",
    "/v1/presets/folders",
    "/v1/presets/folders_one_shot",
    "/v1/actions/download",
    "/v1/actions/like",
    "/v1/actions/bookmark",
    "/v1/user_actions/follow",
    "/v1/user_info",
    "/v1/user_following/followers",
    "/v1/user_following/followees",
    "/v1/tessary_jobs",
    "/v1/usage_reports",
    "/v1/search_user",
    "/v1/user_announcements",
    "/v1/user_config_sync",
    "/v1/downloadable_packs",
    "/v1/magic_link",
    "/v1/product_data_broadcast",
};

// Parameters shadow the members, so in the body these names mean the moved-from arguments.
MirrexServiceConfig::MirrexServiceConfig(juce::String productId, const juce::String& baseUrl, juce::String productName,
                                         juce::String productVersion, juce::String presetApiVersion,
                                         juce::File loginFile, juce::File databaseFile, juce::File imageCacheFolder)
    : productId(std::move(productId)), productName(std::move(productName)), productVersion(std::move(productVersion)),
      presetApiVersion(std::move(presetApiVersion)), loginFile(std::move(loginFile)),
      databaseFile(std::move(databaseFile)), imageCacheFolder(std::move(imageCacheFolder))
{
    // Plain concatenation: each path brings its leading slash, so a `baseUrl` ending in one yields
    // "//v1/register".
    for (size_t i = 0; i < endpointPaths.size(); ++i)
        endpointUrls[i] = baseUrl + endpointPaths[i];
    // Wrapper type, operating system and host, in that order, split by "||". The first operand
    // must be a juce::String, since two C strings cannot be added.
    systemInformation =
        juce::String(juce::AudioProcessor::getWrapperTypeDescription(juce::PluginHostType::getPluginLoadedAs())) +
        "||" + juce::SystemStats::getOperatingSystemName() + "||" + juce::PluginHostType().getHostDescription();
}
