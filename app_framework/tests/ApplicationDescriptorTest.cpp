#include "app_framework/ApplicationDescriptor.h"
#include "app_framework/AudioApplicationDescriptor.h"
#include "app_framework/PluginProperties.h"

#include "core/File.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vantor;

std::string text(const String& s)
{
    return s.toStdString();
}

TEST(ApplicationDescriptorTest, NewDescriptorDescribesAnUnnamedApplication)
{
    const ApplicationDescriptor d;
    EXPECT_EQ(d.getPluginCode(), 0);
    EXPECT_EQ(d.getVersionNumber(), 100);
    EXPECT_EQ(d.getNumParameters(), 0);
    EXPECT_EQ(text(d.getName()), "My Application");
    EXPECT_EQ(text(d.getApplicationName()), "My Application");
    EXPECT_EQ(text(d.getSecondaryName()), "My Application");
    EXPECT_EQ(text(d.getDescription()), "My Application Description");
    EXPECT_EQ(text(d.getVendor()), "Vantor Amps");
    EXPECT_EQ(text(d.getBundleIdentifier()), "com.vantoramps.myapplication");
    EXPECT_EQ(text(d.getVersionString(0)), "0.1.0");
    EXPECT_EQ(text(d.getVersionString(1)), "0.1.0.0");
    EXPECT_EQ(text(d.getFullName()), "My Application v0.1.0");
    EXPECT_EQ(text(d.getProductId()), "0");
    EXPECT_EQ(text(d.getProductVersion()), "0.0.0");
    EXPECT_TRUE(d.getVersionString(2).isEmpty());
}

TEST(ApplicationDescriptorTest, SetVersionGivesNumberAndTexts)
{
    struct Case
    {
        const char* text;
        int32_t number;
        const char* threeParts;
        const char* fourParts;
    };
    const Case cases[] = {
        {"1.0.4", 1040, "1.0.4", "1.0.4.0"},   {"1.2.3.4.5", 1234, "1.2.3", "1.2.3.4"},
        {"1.10.0", 2000, "2.0.0", "2.0.0.0"},  {"2", 2000, "2.0.0", "2.0.0.0"},
        {"", 0, "0.0.0", "0.0.0.0"},           {"1..2", 1200, "1.2.0", "1.2.0.0"},
        {".1.0.4.", 1040, "1.0.4", "1.0.4.0"}, {"1.x.4", 1040, "1.0.4", "1.0.4.0"},
        {" 3.-1", 2900, "2.9.0", "2.9.0.0"},   {"1.2.3.9", 1239, "1.2.3", "1.2.3.9"},
    };
    for (const Case& c : cases) {
        ApplicationDescriptor d;
        d.setVersion(c.text);
        EXPECT_EQ(d.getVersionNumber(), c.number) << c.text;
        EXPECT_EQ(text(d.getVersionString(0)), c.threeParts) << c.text;
        EXPECT_EQ(text(d.getVersionString(1)), c.fourParts) << c.text;
        EXPECT_EQ(text(d.getFullName()), std::string("My Application v") + c.threeParts + " x86_64") << c.text;
    }
}

TEST(ApplicationDescriptorTest, VersionNumberGivesTextsDigitByDigit)
{
    struct Case
    {
        int32_t number;
        const char* threeParts;
        const char* fourParts;
    };
    const Case cases[] = {{99, "0.0.9", "0.0.9.9"}, {12345, "12.3.4", "12.3.4.5"}, {100, "0.1.0", "0.1.0.0"}};
    for (const Case& c : cases) {
        ApplicationDescriptor d;
        d.setVersionNumber(c.number);
        EXPECT_EQ(text(d.getVersionString(0)), c.threeParts) << c.number;
        EXPECT_EQ(text(d.getVersionString(1)), c.fourParts) << c.number;
    }
}

TEST(ApplicationDescriptorTest, HugeVersionPiecesClampInsteadOfOverflowing)
{
    EXPECT_EQ(ApplicationDescriptor::versionNumberFromText("99999999.0"), INT32_MAX);
    EXPECT_EQ(ApplicationDescriptor::versionNumberFromText("-99999999"), INT32_MIN);
}

TEST(ApplicationDescriptorTest, EachSetterRecomputesOnlyItsDerivedTexts)
{
    ApplicationDescriptor d;
    d.setVendor("Other Maker");
    EXPECT_EQ(text(d.getBundleIdentifier()), "com.othermaker.myapplication");
    EXPECT_EQ(text(d.getFullName()), "My Application v0.1.0");

    d.setVersionNumber(1040);
    EXPECT_EQ(text(d.getFullName()), "My Application v1.0.4 x86_64");
    EXPECT_EQ(text(d.getBundleIdentifier()), "com.othermaker.myapplication");

    d.setName("Big Ämp");
    EXPECT_EQ(text(d.getBundleIdentifier()), "com.othermaker.bigämp");
    EXPECT_EQ(text(d.getFullName()), "Big Ämp v1.0.4 x86_64");
}

TEST(ApplicationDescriptorTest, ApplicationAndSecondaryNamesFallBackToTheName)
{
    ApplicationDescriptor d;
    d.setName("Tone");
    d.setApplicationName("");
    EXPECT_EQ(text(d.getApplicationName()), "Tone");
    d.setApplicationName("Tone Bank Format");
    EXPECT_EQ(text(d.getApplicationName()), "Tone Bank Format");
    d.setSecondaryName("T");
    EXPECT_EQ(text(d.getSecondaryName()), "T");
}

TEST(ApplicationDescriptorTest, EqualsComparesCodeAndExactName)
{
    ApplicationDescriptor a;
    ApplicationDescriptor b;
    EXPECT_TRUE(a.equals(b));
    b.setName("my application");
    EXPECT_FALSE(a.equals(b));
    b.setName("My Application");
    b.setPluginCode(1);
    EXPECT_FALSE(a.equals(b));
}

TEST(AudioApplicationDescriptorTest, MissingChosenFolderGivesTheFolderOfTheFirstDescriptorThatAsked)
{
    AudioApplicationDescriptor first;
    first.setVendor("First Maker");
    first.setName("First");
    AudioApplicationDescriptor second;
    second.setVendor("Second Maker");
    second.setName("Second");
    EXPECT_EQ(second.getNumInputChannels(), 2);
    EXPECT_EQ(second.getNumOutputChannels(), 2);
    EXPECT_EQ(text(second.getProgramBankFileType()), "json");

    const File expected(String("${documents}/First Maker/First/Banks"));
    ASSERT_FALSE(expected.getPath().isNullOrEmpty());
    EXPECT_EQ(text(first.getProgramBanksFolder().getPath()), text(expected.getPath()));
    EXPECT_EQ(text(second.getProgramBanksFolder().getPath()), text(expected.getPath()));

    Vantor::testing::TempFolder chosen;
    second.setProgramBanksFolder(File(String(chosen.path().string())));
    EXPECT_EQ(text(second.getProgramBanksFolder().getPath()), chosen.path().string());
    second.setProgramBanksFolder(File(String(chosen.child("missing"))));
    EXPECT_EQ(text(second.getProgramBanksFolder().getPath()), text(expected.getPath()));
}

TEST(PluginPropertiesTest, DescribesTheProduct)
{
    const PluginProperties& p = PluginProperties::getInstance();
    EXPECT_EQ(&p, &PluginProperties::getInstance());
    EXPECT_EQ(p.getPluginCode(), ('Q' << 24) | ('R' << 16) | ('V' << 8) | 'X');
    EXPECT_EQ(text(p.getName()), "Orvane Mirelune - Oskevar");
    EXPECT_EQ(text(p.getApplicationName()), "Orvane Mirelune - Oskevar");
    EXPECT_EQ(text(p.getDescription()), "Orvane Mirelune - Oskevar");
    EXPECT_EQ(text(p.getVendor()), "Orvane");
    EXPECT_EQ(p.getVersionNumber(), 1040);
    EXPECT_EQ(text(p.getVersionString(0)), "1.0.4");
    EXPECT_EQ(text(p.getVersionString(1)), "1.0.4.0");
    EXPECT_EQ(text(p.getFullName()), "Orvane Mirelune - Oskevar v1.0.4 x86_64");
    EXPECT_EQ(text(p.getBundleIdentifier()), "com.orvane.orvanemirelune-oskevar");
    EXPECT_EQ(text(p.getProductId()), "2");
    EXPECT_EQ(text(p.getProductVersion()), "1.0.4");
    EXPECT_EQ(p.getNumParameters(), 193);
    EXPECT_EQ(p.getNumInputChannels(), 2);
    EXPECT_EQ(p.getNumOutputChannels(), 2);
    EXPECT_EQ(p.getFlags(), 0);
    EXPECT_EQ(text(p.getCabinetFileExtension()), "zvc");
    EXPECT_EQ(text(p.getCabinetListFileExtension()), "zvl");
    EXPECT_EQ(text(p.getResourceFileExtension()), "rsc");
    EXPECT_EQ(text(p.getMidiBindingsFileExtension()), "zvmb");
}

TEST(PluginPropertiesTest, UserFilesLieUnderDocumentsAndResourcesUnderCommonData)
{
    const PluginProperties& p = PluginProperties::getInstance();
    const std::string documents = text(File::getSpecialLocation(File::SpecialLocationType::userDocuments).getPath());
    const std::string common =
        text(File::getSpecialLocation(File::SpecialLocationType::commonApplicationData).getPath());
    ASSERT_FALSE(documents.empty());
    ASSERT_FALSE(common.empty());
    ASSERT_NE(documents, common);
    const struct
    {
        const File& file;
        std::string expected;
    } cases[] = {
        {p.getProgramBanksFolder(), documents + "/Orvane/Mirelune/Oskevar/Banks"},
        {p.getManualFile(), documents + "/Orvane/Mirelune/Oskevar/Manual/Orvane Mirelune - Oskevar - User Manual.pdf"},
        {p.getGlobalMidiBindingsFile(), documents + "/Orvane/Mirelune/Oskevar/GlobalMidiBindings.zvmb"},
        {p.getResourcesFolder(), common + "/Orvane/Mirelune/Oskevar/Resources"},
        {p.getCabinetFolder(), common + "/Orvane/Mirelune/Oskevar/Resources/Cabinet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.file.getPath()), c.expected);
        EXPECT_FALSE(c.file.exists()) << c.expected;
    }
    EXPECT_EQ(&p.getProgramBanksFolder(), &PluginProperties::getInstance().getProgramBanksFolder());
}

} // namespace
