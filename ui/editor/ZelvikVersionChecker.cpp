#include "ui/editor/ZelvikVersionChecker.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/juce/JuceConversions.h"
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexCurlTransport.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

const char* const ZelvikVersionChecker::serverErrorText = "Server replied with error";
const char* const ZelvikVersionChecker::unexpectedResponseText = "Unexpected response from server";

namespace {

/** What the process-wide checker is made with, until it is made. */
struct InstanceConfiguration
{
    std::mutex mutex;
    bool made = false;
    ZelvikVersionChecker::Settings settings;
    std::shared_ptr<MirrexHttpTransport> transport;
};

InstanceConfiguration& instanceConfiguration()
{
    static InstanceConfiguration configuration;
    return configuration;
}

bool isDigits(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("0123456789");
}

/** Two digit strings by value, whatever their length: leading zeros go, then the longer is the larger. */
int compareNumbers(const juce::String& a, const juce::String& b)
{
    const juce::String x = a.trimCharactersAtStart("0");
    const juce::String y = b.trimCharactersAtStart("0");
    if (x.length() != y.length())
        return x.length() < y.length() ? -1 : 1;
    return x.compare(y);
}

} // namespace

ZelvikVersionChecker& ZelvikVersionChecker::getInstance()
{
    static ZelvikVersionChecker instance = [] {
        InstanceConfiguration& configuration = instanceConfiguration();
        std::lock_guard lock(configuration.mutex);
        configuration.made = true;
        const PluginProperties& properties = PluginProperties::getInstance();
        Product product{Vantor::toJuceString(properties.getName()),
                        Vantor::toJuceString(properties.getVersionString(0)),
                        Vantor::toJuceString(properties.getProductId())};
        std::shared_ptr<MirrexHttpTransport> transport =
            configuration.transport != nullptr ? configuration.transport : makeTransport();
        return ZelvikVersionChecker(std::move(product), configuration.settings, std::move(transport), true);
    }();
    return instance;
}

bool ZelvikVersionChecker::configureInstance(Settings settings, std::shared_ptr<MirrexHttpTransport> transport)
{
    InstanceConfiguration& configuration = instanceConfiguration();
    std::lock_guard lock(configuration.mutex);
    if (configuration.made)
        return false;
    configuration.settings = std::move(settings);
    configuration.transport = std::move(transport);
    return true;
}

std::shared_ptr<MirrexHttpTransport> ZelvikVersionChecker::makeTransport()
{
    MirrexCurlTransport::Settings transportSettings;
    transportSettings.connectTimeoutMs = connectTimeoutMs;
    transportSettings.transferTimeoutMs = transferTimeoutMs;
    transportSettings.maxResponseBytes = maxAnswerBytes;
    return std::make_shared<MirrexCurlTransport>(transportSettings);
}

ZelvikVersionChecker::ZelvikVersionChecker(Product productToCheck, Settings addresses,
                                           std::shared_ptr<MirrexHttpTransport> httpTransport, bool startCheck)
    : product(std::move(productToCheck)), settings(std::move(addresses)), transport(std::move(httpTransport))
{
    jassert(transport != nullptr);
    if (startCheck) {
        finished.store(false, std::memory_order_release);
        worker = std::thread([this] { runCheck(); });
    }
}

ZelvikVersionChecker::~ZelvikVersionChecker()
{
    cancelled.store(true, std::memory_order_relaxed);
    if (worker.joinable())
        worker.join();
}

void ZelvikVersionChecker::runCheck()
{
    juce::String latest = getLatestVersion();
    if (queryLatestVersion(latest).isEmpty() && !cancelled.load(std::memory_order_relaxed)) {
        std::lock_guard lock(resultMutex);
        latestVersion = latest;
    }
    finished.store(true, std::memory_order_release);
}

juce::String ZelvikVersionChecker::queryLatestVersion(juce::String& latest)
{
    if (transport == nullptr)
        return serverErrorText;

    MirrexHttpRequest request;
    request.method = "GET";
    request.url = (settings.versionServiceUrl + "/license_service/api/version/" + product.productId).toStdString();
    request.headers = "Content-Type: application/json";
    request.connectTimeoutMs = connectTimeoutMs;
    request.cancel = &cancelled;

    const MirrexHttpResponse response = transport->perform(request);
    if (response.failure == MirrexHttpFailure::connection)
        return serverErrorText;
    if (response.failure != MirrexHttpFailure::none || response.statusCode != 200)
        return unexpectedResponseText;

    // The answer is read as every service answer is (text, bounded nesting, 64-bit integers), never by a parser
    // that recurses without limit, and only a plain version form is taken, since the text goes into an address that
    // is later opened.
    const std::optional<std::string> answered = readMirrexVersionAnswer(response.body);
    if (!answered)
        return unexpectedResponseText;
    latest = juce::String::fromUTF8(answered->data(), static_cast<int>(answered->size()));
    return {};
}

bool ZelvikVersionChecker::isUpToDate() const
{
    const juce::String latest = getLatestVersion();
    return latest.isEmpty() || compareVersions(product.installedVersion, latest) >= 0;
}

juce::String ZelvikVersionChecker::getDownloadUrl() const
{
    const Platform platform = currentPlatform();
    const juce::String& base = platform == Platform::windows ? settings.windowsDownloadUrl
                               : platform == Platform::macOS ? settings.macOSDownloadUrl
                                                             : settings.linuxDownloadUrl;
    return getDownloadUrl(platform, base, product.name, getLatestVersion());
}

juce::String ZelvikVersionChecker::getLatestVersion() const
{
    std::lock_guard lock(resultMutex);
    return latestVersion;
}

int ZelvikVersionChecker::compareVersions(const juce::String& a, const juce::String& b)
{
    juce::StringArray left;
    juce::StringArray right;
    left.addTokens(a, ".", {});
    right.addTokens(b, ".", {});
    const int parts = std::max(left.size(), right.size());
    for (int index = 0; index < parts; ++index) {
        const juce::String x = index < left.size() ? left[index] : juce::String("0");
        const juce::String y = index < right.size() ? right[index] : juce::String("0");
        const int order = isDigits(x) && isDigits(y) ? compareNumbers(x, y) : x.compare(y);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool ZelvikVersionChecker::isAcceptableVersion(const juce::String& version)
{
    return isMirrexVersionText(version.toStdString());
}

juce::String ZelvikVersionChecker::getDownloadUrl(Platform platform, const juce::String& base, const juce::String& name,
                                                  const juce::String& version)
{
    const char* ending = platform == Platform::windows ? " Installer.exe"
                         : platform == Platform::macOS ? ".pkg"
                                                       : ".tar.gz";
    return (base + name + " " + version + ending).replaceCharacter(' ', '+');
}

bool ZelvikVersionChecker::isOpenableDownloadUrl(const juce::String& url)
{
    if (!url.startsWithIgnoreCase("https://"))
        return false;
    const juce::String rest = url.substring(8);
    const int end = rest.indexOfAnyOf("/?#");
    const juce::String authority = end < 0 ? rest : rest.substring(0, end);
    return authority.isNotEmpty() && !authority.containsChar('@') && !authority.startsWithChar(':');
}

ZelvikVersionChecker::Platform ZelvikVersionChecker::currentPlatform() noexcept
{
#if JUCE_WINDOWS
    return Platform::windows;
#elif JUCE_MAC
    return Platform::macOS;
#else
    return Platform::linuxOS;
#endif
}
