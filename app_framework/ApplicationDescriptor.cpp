/*
 * Holds an application's identity and keeps the texts derived from it in step with their sources.
 * Setters for name, vendor and version number store the new value first and then rebuild the
 * dependent texts, so getters only return stored strings. A version text is first reduced to a
 * number, and the stored version texts are made from that number, not from what was passed in.
 */
#include "app_framework/ApplicationDescriptor.h"

#include "core/StringTokenizer.h"

#include <limits>
#include <sstream>
#include <string>

namespace Vantor {

// The version texts here are literals that have to agree with the default versionNumber: 100
// splits into 0, 1, 0 and build 0.
ApplicationDescriptor::ApplicationDescriptor()
    : name("My Application"), applicationName(String::empty), secondaryName(String::empty),
      description("My Application Description"), vendor("Vantor Amps"), webSite("https://www.vantoramps.example"),
      email("support@vantoramps.example"), bundleIdentifier("com.vantoramps.myapplication"), threePartVersion("0.1.0"),
      fourPartVersion("0.1.0.0"), fullName("My Application v0.1.0"), additionalInfo(String::empty),
      architecture("x86_64"), productId("0"), productVersion("0.0.0")
{}

bool ApplicationDescriptor::equals(const ApplicationDescriptor& other) const
{
    return pluginCode == other.pluginCode && name == other.name;
}

const String& ApplicationDescriptor::getApplicationName() const
{
    // The fallback is chosen on each call, so a later setName shows through for as long as
    // applicationName is empty.
    return applicationName.isEmpty() ? name : applicationName;
}

const String& ApplicationDescriptor::getSecondaryName() const
{
    return secondaryName.isEmpty() ? name : secondaryName;
}

const String& ApplicationDescriptor::getVersionString(int index) const
{
    if (index == 0)
        return threePartVersion;
    if (index == 1)
        return fourPartVersion;
    return String::empty;
}

void ApplicationDescriptor::setVersionNumber(int32_t number)
{
    versionNumber = number;
    threePartVersion = versionTextFromNumber(number, false);
    fourPartVersion = versionTextFromNumber(number, true);
    // Must come after threePartVersion is assigned, because the full name is built from that
    // member.
    updateFullName();
}

void ApplicationDescriptor::setName(const String& newName)
{
    name = newName;
    updateBundleIdentifier();
    updateFullName();
}

void ApplicationDescriptor::setVendor(const String& newVendor)
{
    vendor = newVendor;
    updateBundleIdentifier();
}

void ApplicationDescriptor::setVersion(const String& text)
{
    setVersionNumber(versionNumberFromText(text));
}

int32_t ApplicationDescriptor::versionNumberFromText(const String& text)
{
    static constexpr int64_t weights[] = {1000, 100, 10, 1};
    StringTokenizer fields(text, U'.', false);
    // The sum is 64-bit because one field may already be as large as an int32 before it is
    // multiplied by 1000; clamping happens once, after the loop.
    int64_t sum = 0;
    for (int k = 0; fields.hasMoreTokens(); ++k) {
        const String field = fields.nextToken();
        if (k >= 4)
            continue;
        // Stream extraction leaves 0 for a field without a leading number and the type's limit on overflow.
        std::istringstream stream(field.toStdString());
        int32_t value = 0;
        stream >> value;
        sum += weights[k] * value;
    }
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

String ApplicationDescriptor::versionTextFromNumber(int32_t number, bool withBuild)
{
    // Each remainder strips the higher parts before the division: 2315 gives 2, then 315 / 100 =
    // 3, then 15 / 10 = 1, and build 5.
    std::string text = std::to_string(number / 1000) + "." + std::to_string((number % 1000) / 100) + "." +
                       std::to_string((number % 100) / 10);
    if (withBuild)
        text += "." + std::to_string(number % 10);
    return String(text);
}

void ApplicationDescriptor::updateBundleIdentifier()
{
    bundleIdentifier = (String("com.") + vendor + "." + name).replace(" ", String::empty).toLowerCase();
}

void ApplicationDescriptor::updateFullName()
{
    fullName = name + " v" + threePartVersion + " " + architecture;
}

} // namespace Vantor
