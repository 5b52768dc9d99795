#pragma once

#include "core/String.h"

#include <cstdint>

namespace Vantor {

/** Which application the framework serves: plug-in code, names, vendor, version number and version texts, and the
    parameter count. Banks record and check its application name and version (ProgramBank); the compatibility
    handlers take its version number.

    Version numbers are major x 1000 + minor x 100 + patch x 10 + build, one decimal digit per part below the major
    (1040 is "1.0.4"). A new descriptor describes an unnamed application ("My Application", version 100). The
    derived texts (bundle identifier, version texts, full name) are recomputed only by the setters that say so.

    A descriptor is built once, during construction of its application, and then only read; reads from several
    threads are safe once it is built. The application keeps a pointer to it and neither copies nor deletes it.
*/
class ApplicationDescriptor
{
public:
    /** The values of an unnamed application (see the class notes). Allocates. */
    ApplicationDescriptor();
    virtual ~ApplicationDescriptor() = default;

    /** True when the plug-in codes are equal and the names are identical, letter case included. */
    virtual bool equals(const ApplicationDescriptor& other) const;

    /** A four-character code, its first character in the most significant byte. */
    virtual int32_t getPluginCode() const { return pluginCode; }
    virtual int32_t getVersionNumber() const { return versionNumber; }
    virtual int32_t getNumParameters() const { return numParameters; }
    virtual const String& getName() const { return name; }
    /** The application name, or the name when no application name was given; bank files record this name and are
        refused when they record another one. */
    virtual const String& getApplicationName() const;
    /** The secondary name, or the name when none was given. */
    virtual const String& getSecondaryName() const;
    virtual const String& getDescription() const { return description; }
    virtual const String& getVendor() const { return vendor; }
    virtual const String& getWebSite() const { return webSite; }
    virtual const String& getEmail() const { return email; }
    /** "com." + vendor + "." + name without spaces, lower-cased (as last computed by setName or setVendor). */
    virtual const String& getBundleIdentifier() const { return bundleIdentifier; }
    /** Name + " v" + three-part version text + " " + architecture (as last computed by setName or
        setVersionNumber). */
    virtual const String& getFullName() const { return fullName; }
    /** Index 0 the three-part text ("1.0.4"), 1 the four-part text ("1.0.4.0"); any other index gives the empty
        String. */
    virtual const String& getVersionString(int index) const;
    virtual const String& getAdditionalInfo() const { return additionalInfo; }
    /** The product's identifier on the maker's version service. */
    virtual const String& getProductId() const { return productId; }
    /** The version text that the update check and the sharing service use. */
    virtual const String& getProductVersion() const { return productVersion; }

    virtual void setPluginCode(int32_t code) { pluginCode = code; }
    /** Stores the number, then recomputes the version texts and the full name. Allocates. */
    virtual void setVersionNumber(int32_t number);
    virtual void setNumParameters(int32_t count) { numParameters = count; }
    /** Stores the name, then recomputes the bundle identifier and the full name. Allocates. */
    virtual void setName(const String& newName);
    virtual void setApplicationName(const String& newName) { applicationName = newName; }
    virtual void setSecondaryName(const String& newName) { secondaryName = newName; }
    virtual void setDescription(const String& text) { description = text; }
    /** Stores the vendor, then recomputes the bundle identifier. Allocates. */
    virtual void setVendor(const String& newVendor);
    virtual void setWebSite(const String& address) { webSite = address; }
    virtual void setEmail(const String& address) { email = address; }
    virtual void setAdditionalInfo(const String& text) { additionalInfo = text; }
    virtual void setProductId(const String& identifier) { productId = identifier; }
    virtual void setProductVersion(const String& text) { productVersion = text; }
    /** setVersionNumber with versionNumberFromText(text). */
    virtual void setVersion(const String& text);

    /** The number a dotted version text stands for: the fields between dots (leading, trailing and repeated dots
        ignored), each read as a decimal integer as a stream reads one (blanks skipped, optional sign, 0 when the
        field does not begin with a number), weighted 1000, 100, 10 and 1; a fifth field and later count nothing.
        "1.0.4" gives 1040, "1.10.0" 2000, "1..2" 1200, "" 0. A sum outside the int32 range is clamped to it. */
    static int32_t versionNumberFromText(const String& text);

    /** The three-part text of a number: n / 1000, (n mod 1000) / 100 and (n mod 100) / 10 joined by dots; with
        `withBuild`, a fourth part n mod 10. 12345 gives "12.3.4" and "12.3.4.5". */
    static String versionTextFromNumber(int32_t number, bool withBuild);

private:
    void updateBundleIdentifier();
    void updateFullName();

    int32_t pluginCode = 0;
    int32_t versionNumber = 100;
    int32_t numParameters = 0;
    String name;
    String applicationName;
    String secondaryName;
    String description;
    String vendor;
    String webSite;
    String email;
    String bundleIdentifier;
    String threePartVersion;
    String fourPartVersion;
    String fullName;
    String additionalInfo;
    String architecture;
    String productId;
    String productVersion;
};

} // namespace Vantor
