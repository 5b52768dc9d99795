/*
 * Tests the binding between the application's preset banks and an online preset exchange, in three
 * groups: service configuration, preset records and bank import. Records start as JSON bytes, pass
 * through createProgramFromData and are then written back as text, loaded into the current program
 * or imported into a bank. An import touches two places, the bank file on disk and the bank held
 * in memory, so the bank tests compare both, on success and on failure. Files live below a home
 * folder named by an environment variable and in a scoped banks folder. The fixtures build the
 * application before the binding that works on it.
 */
#include "product/ZelvikMirrexImpl.h"
#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/SpecialLocations.h"
#include "product/tests/ZelvikApplicationTestSupport.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/juce/TessaryProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZelvikApplicationTesting;
namespace fs = std::filesystem;

const std::string type = ZelvikMirrexImpl::entityType;
const std::string clashMessage =
    "A Preset named 'X' already exists in the destination Bank.\nPlease select another Bank and try again.";

// Binary mode keeps line ends as they are, so before and after can be compared byte for byte. A
// file that can't be opened reads as an empty string.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, since an output stream makes only the file. The stream is a
// temporary and closes at the end of the statement, so the bytes are on disk when the function
// returns.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Needs the override variable to be set, because a path can't be built from the null that getenv
// returns otherwise.
fs::path homePath()
{
    return std::getenv(Vantor::platform::homeOverrideVariable);
}

// The program names of a bank file and its "Default Program".
struct BankFileContents
{
    std::vector<std::string> names;
    int defaultProgram = -1;
};

// Loads into a throwaway bank, so the result shows what is on disk and not what the application
// holds. A failed load is reported with EXPECT and the function still returns whatever the bank
// then contains.
BankFileContents readBankFile(const fs::path& path)
{
    Vantor::ProgramBank bank(Vantor::String("read"), &PluginProperties::getInstance());
    Vantor::JSONProgramBankPersistenceManager persistence;
    const Vantor::Result loaded = persistence.load(Vantor::File(Vantor::String(path.string())), bank, nullptr);
    EXPECT_TRUE(loaded.wasOk()) << text(loaded.getMessage());
    BankFileContents contents;
    for (int index = 0; index < bank.getNumPrograms(); ++index)
        contents.names.push_back(text(bank.getProgram(index)->getName()));
    contents.defaultProgram = bank.getCurrentProgramIndex();
    return contents;
}

// Writes a bank with the default program at index 0 and the given names after it. The ASSERT
// inside ends only this helper, so a test goes on after a failed save, with the failure recorded.
void writeBankFile(const fs::path& path, const std::vector<std::string>& programNames)
{
    const Vantor::Program base = ZelvikDefaultProgram::build();
    Vantor::ProgramBank bank(Vantor::String("written"), base, &PluginProperties::getInstance());
    for (const std::string& name : programNames)
        bank.addProgram(Vantor::Program::createUserCopy(Vantor::String(name), base), false);
    // Selects the first given name and not the default program, so callers must pass at least one
    // name. A later expectation of index 0 therefore can't be met by the written selection simply
    // surviving.
    bank.setCurrentProgramIndex(1);
    Vantor::JSONProgramBankPersistenceManager persistence;
    ASSERT_TRUE(persistence.save(Vantor::File(Vantor::String(path.string())), bank).wasOk());
}

std::vector<std::string> programNames(const Vantor::ProgramBank& bank)
{
    std::vector<std::string> names;
    for (int index = 0; index < bank.getNumPrograms(); ++index)
        names.push_back(text(bank.getProgram(index)->getName()));
    return names;
}

// Common base for the configuration and record tests. The binding is built from the application,
// so the application must stay declared first: members are destroyed in reverse order, and the
// binding then goes before the object it uses.
class ZelvikMirrexImplTest : public ::testing::Test
{
protected:
    // Removes what would leak into the next test: the override file, which changes the service
    // address, and the session state outside the fixture. The error code overload keeps a failed
    // removal from throwing.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove(ZelvikMirrexImpl::getOverrideFile().getFullPathName().toStdString(), ignored);
        automaticSession.clear();
        registeredUserSession.clear();
    }

    std::shared_ptr<MirrexPluginInterface::ProgramInterface> record(const std::string& json) const
    {
        return binding.createProgramFromData(json.data(), json.size(), type);
    }

    // Takes only JSON that makes a record, because the pointer is dereferenced unchecked. A
    // missing text becomes "<absent>", which makes the comparison in the test fail readably
    // instead of reading an empty optional.
    std::string writtenRecord(const std::string& json) const
    {
        const std::optional<juce::MemoryBlock> bytes = binding.programToString(*record(json));
        return bytes ? bytes->toString().toStdString() : std::string("<absent>");
    }

    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    ZelvikMirrexImpl binding{application};
};

// Configuration -------------------------------------------------------------------------------------------------

struct OverrideCase
{
    const char* name;
    const char* fileText; // null: no override file
    const char* expectedBase;
};

class ZelvikMirrexConfigTest : public ZelvikMirrexImplTest, public ::testing::WithParamInterface<OverrideCase>
{};

// Runs each override text through getServiceConfig and looks at one endpoint, which must be the
// chosen base followed directly by the endpoint's path.
TEST_P(ZelvikMirrexConfigTest, ChoosesTheBaseAddress)
{
    const OverrideCase& c = GetParam();
    if (c.fileText != nullptr)
        writeBytes(ZelvikMirrexImpl::getOverrideFile().getFullPathName().toStdString(), c.fileText);
    const MirrexServiceConfig config = binding.getServiceConfig();
    EXPECT_EQ(config.endpointUrls[mirrexLoginV2].toStdString(),
              std::string(c.expectedBase) + MirrexServiceConfig::endpointPaths[mirrexLoginV2]);
}

// No file and an unusable file lead to different bases, and an empty file counts as unusable. A
// usable address loses surrounding white space and its trailing slash, while port and path stay.
// Plain http is accepted for the loopback address only, and the lookalike case shows that
// comparing just the start of the host would not do. User info, a query, a fragment or a missing
// host rules an address out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZelvikMirrexConfigTest,
    ::testing::Values(OverrideCase{"NoFile", nullptr, "https://exchange.orvane.invalid"},
                      OverrideCase{"LoopbackWithLineEnd", "http://127.0.0.1:8123\r\n", "http://127.0.0.1:8123"},
                      OverrideCase{"HttpsHostWithPath", "  https://staging.example.org:8443/base/\n",
                                   "https://staging.example.org:8443/base"},
                      OverrideCase{"PlainWord", "exchange", "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"UserInfo", "https://user@host/", "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"HttpOfOtherHost", "http://example.org", "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"Query", "https://host/?a=1", "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"Fragment", "https://host/#x", "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"NoHost", "https:///path", "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"LoopbackLookalike", "http://127.0.0.1.example.org",
                                   "https://dev.exchange.orvane.invalid"},
                      OverrideCase{"Empty", "", "https://dev.exchange.orvane.invalid"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZelvikMirrexImplTest, ConfigurationReadsOnlyTheStartOfALongOverrideFile)
{
    // The host part takes 24 characters, so "tail" begins at offset 4120. Were the whole file
    // read, the address would end in "tail" and keep its slashes; the expected result needs the
    // read to stop earlier and the trailing slashes to be dropped.
    writeBytes(ZelvikMirrexImpl::getOverrideFile().getFullPathName().toStdString(),
               "https://host.example.org" + std::string(4096, '/') + "tail");
    // The address as read ends in "/", which the client's endpoint paths supply.
    EXPECT_EQ(binding.getServiceConfig().endpointUrls[mirrexLogin].toStdString(),
              std::string("https://host.example.org") + MirrexServiceConfig::endpointPaths[mirrexLogin]);
}

TEST_F(ZelvikMirrexImplTest, ConfigurationCarriesTheVersionAndTheServiceFolder)
{
    const MirrexServiceConfig config = binding.getServiceConfig();
    EXPECT_EQ(config.productVersion, "1.0.4");
    EXPECT_EQ(config.presetApiVersion, "1.0.4");
    EXPECT_EQ(config.productId, "mirelune_oskevar");
    EXPECT_EQ(config.productName, "Orvane Mirelune - Oskevar");

    const juce::File folder = ZelvikMirrexImpl::getServiceFolder();
    EXPECT_TRUE(folder.getFullPathName().endsWith("/Orvane/Mirelune/Oskevar"));
    // The folder has to follow the home override, otherwise a test run would work in the real
    // user's files.
    EXPECT_TRUE(folder.isAChildOf(juce::File(homePath().string())));
    EXPECT_EQ(config.loginFile, folder.getChildFile(".qv"));
    EXPECT_EQ(config.databaseFile, folder.getChildFile(".dbqv"));
    EXPECT_EQ(config.imageCacheFolder, folder.getChildFile("img_cache"));
    EXPECT_TRUE(ZelvikMirrexImpl::getOverrideFile().isAChildOf(juce::File(homePath().string())));
}

// Records ----------------------------------------------------------------------------------------------------------

struct DataCase
{
    const char* name;
    std::string bytes;
    std::string entityType;
    bool made;
};

class ZelvikMirrexDataTest : public ZelvikMirrexImplTest, public ::testing::WithParamInterface<DataCase>
{};

TEST_P(ZelvikMirrexDataTest, MakesRecordsOnlyFromAcceptableBytes)
{
    const DataCase& c = GetParam();
    const auto made = binding.createProgramFromData(c.bytes.data(), c.bytes.size(), c.entityType);
    EXPECT_EQ(made != nullptr, c.made);
}

// A record needs an object or null at the top level, strict JSON without comments, and exactly the
// right entity type, as the trailing blank shows. The size limit is inclusive: "{}" plus
// maxPresetBytes - 2 blanks is exactly the limit and passes, one more blank fails. Blanks keep the
// JSON valid, so only the size can decide. The deep case nests 100 arrays in an object and is well
// formed, so it fails on depth alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZelvikMirrexDataTest,
    ::testing::Values(
        DataCase{"Object", "{\"name\":\"Lead\"}", type, true}, DataCase{"Null", "null", type, true},
        DataCase{"Array", "[1]", type, false}, DataCase{"Text", "\"Lead\"", type, false},
        DataCase{"Number", "3", type, false}, DataCase{"NotJson", "{\"name\":", type, false},
        DataCase{"Comment", "{} // x", type, false}, DataCase{"Empty", "", type, false},
        DataCase{"TrailingBlankInType", "{}", type + " ", false}, DataCase{"OtherType", "{}", "single_preset", false},
        DataCase{"AtTheSizeLimit", "{}" + std::string(ZelvikMirrexImpl::maxPresetBytes - 2, ' '), type, true},
        DataCase{"OverTheSizeLimit", "{}" + std::string(ZelvikMirrexImpl::maxPresetBytes - 1, ' '), type, false},
        DataCase{"TooDeep", "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}", type, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZelvikMirrexImplTest, RecordIsWrittenOnOneLineInKeyOrder)
{
    // Upper case sorts before lower case, which puts "IdFromQV" ahead of "b". Both user fields are
    // set on writing: the incoming userName "z" comes out empty and userId is added.
    EXPECT_EQ(writtenRecord(R"({"userName":"z", "name" : "Lead", "IdFromQV":"q9", "b":[1, 2]})"),
              R"({"IdFromQV":"q9","b":[1,2],"name":"Lead","userId":"","userName":""})");
    // The escape is written as the two UTF-8 bytes of the character, not as an escape again.
    EXPECT_EQ(writtenRecord("{\"name\":\"Caf\\u00e9\"}"),
              "{\"name\":\"Caf\xc3\xa9\",\"userId\":\"\",\"userName\":\"\"}");
}

TEST_F(ZelvikMirrexImplTest, RecordWithInvalidUtf8HasNoText)
{
    auto made = record("{}");
    // Sets the bytes directly in the record's JSON, past the parsing in createProgramFromData.
    // Text that can't be encoded must then give an empty optional and a failed load, not an
    // exception.
    static_cast<TessaryProgram&>(*made).json["name"] = std::string("\xff\xfe");
    EXPECT_FALSE(binding.programToString(*made).has_value());
    EXPECT_EQ(binding.loadProgram(*made).getErrorMessage().toStdString(), "Failed to parse Preset: invalid format");
}

TEST_F(ZelvikMirrexImplTest, ProgramNameIsUntitledUnlessItIsAText)
{
    EXPECT_EQ(binding.getProgramName(*record("{}")), "Untitled");
    EXPECT_EQ(binding.getProgramName(*record(R"({"name":3})")), "Untitled");
    EXPECT_EQ(binding.getProgramName(*record(R"({"name":"Lead"})")), "Lead");
    EXPECT_EQ(binding.getEntityType(*record("{}")), type);
    EXPECT_TRUE(binding.isEntityTypeSupported(type));
    EXPECT_FALSE(binding.isEntityTypeSupported(type + " "));
}

// Banks --------------------------------------------------------------------------------------------------------------

class ZelvikMirrexBankTest : public ::testing::Test
{
protected:
    // These banks are set up before the application is built, because members are initialised in
    // declaration order. Keep banks above application, and application above binding.
    ZelvikMirrexBankTest() : banks({"Live", "Oskevar"}) {}

    fs::path bankPath(const std::string& name) const { return banksFolder() / (name + ".bank"); }
    Vantor::ProgramBankAggregator& aggregator() { return application->getProgramBankAggregator(); }
    // The bank must be loaded, as the result of the lookup is dereferenced unchecked.
    Vantor::ProgramBank& loadedBank(const std::string& name)
    {
        return *aggregator().getProgramBank(aggregator().indexOfProgramBank(Vantor::String(name)));
    }
    // Renames a default program and sends it through JSON text, so the import tests use a record
    // made from bytes like any other. The name inside the record is the one passed here.
    std::shared_ptr<MirrexPluginInterface::ProgramInterface> presetRecord(const std::string& name) const
    {
        Vantor::Program program = ZelvikDefaultProgram::build();
        program.setName(Vantor::String(name));
        Vantor::Variant object(Vantor::Variant::Type::Object);
        program.toJSON(object);
        const std::string json = text(Vantor::JSON::toString(object));
        return binding->createProgramFromData(json.data(), json.size(), type);
    }
    std::string savingFailure() const
    {
        return "Error saving the Preset.\nPlease check your user permissions for the Bank folder:\n\n" +
               banksFolder().string();
    }

    ScopedBanks banks;
    std::unique_ptr<ZelvikAudioApplication> application =
        std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    std::unique_ptr<ZelvikMirrexImpl> binding = std::make_unique<ZelvikMirrexImpl>(*application);
    const std::string defaultName = text(ZelvikDefaultProgram::build().getName());
};

// The application has built its banks before the test rewrites the file, so "FromFile" exists on
// disk only. The import must add to the file's current content, not overwrite it with the bank in
// memory: the file ends with three programs, the loaded bank with two.
TEST_F(ZelvikMirrexBankTest, ImportIntoALoadedBankAddsThePresetToTheFileAsRead)
{
    writeBankFile(bankPath("Live"), {"FromFile"});
    const std::string currentBank = text(aggregator().getCurrentProgramBank()->getName());

    const juce::Result result = binding->importProgram(*presetRecord("Lead"), "Live", "Lead", type);
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();

    const BankFileContents file = readBankFile(bankPath("Live"));
    EXPECT_EQ(file.names, (std::vector<std::string>{defaultName, "FromFile", "Lead"}));
    // The file was written with index 1 selected, yet index 0 is expected after the import.
    EXPECT_EQ(file.defaultProgram, 0);
    Vantor::ProgramBank& live = loadedBank("Live");
    EXPECT_EQ(programNames(live), (std::vector<std::string>{defaultName, "Lead"}));
    // The imported preset becomes current within its own bank, while the application's current
    // bank stays as it was.
    EXPECT_EQ(text(live.getCurrentProgram()->getName()), "Lead");
    EXPECT_EQ(text(aggregator().getCurrentProgramBank()->getName()), currentBank);
}

// Puts X in both the file and the loaded bank, then requires the bytes and the program list to be
// unchanged after the refusal. checkProgramImport must give the same answer beforehand as the
// import itself.
TEST_F(ZelvikMirrexBankTest, ImportOfANameTheBankHoldsFailsAndChangesNothing)
{
    writeBankFile(bankPath("Live"), {"X"});
    loadedBank("Live").addProgram(Vantor::Program::createUserCopy(Vantor::String("X"), ZelvikDefaultProgram::build()),
                                  false);
    const std::string before = readBytes(bankPath("Live"));
    const std::vector<std::string> loadedBefore = programNames(loadedBank("Live"));

    EXPECT_EQ(binding->importProgram(*presetRecord("X"), "Live", "X", type).getErrorMessage().toStdString(),
              clashMessage);
    EXPECT_EQ(readBytes(bankPath("Live")), before);
    EXPECT_EQ(programNames(loadedBank("Live")), loadedBefore);
    EXPECT_EQ(binding->checkProgramImport("Live", "X", type).getErrorMessage().toStdString(), clashMessage);
    EXPECT_TRUE(binding->checkProgramImport("Live", "Y", type).wasOk());
}

TEST_F(ZelvikMirrexBankTest, ImportIntoAnUnknownBankMakesANewBankFile)
{
    const std::string currentBank = text(aggregator().getCurrentProgramBank()->getName());
    const int bankCount = aggregator().getNumProgramBanks();

    const juce::Result result = binding->importProgram(*presetRecord("Lead"), "Fresh", "Lead", type);
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();

    // A new bank holds the imported preset alone, without the default program that heads the banks
    // written by writeBankFile.
    EXPECT_EQ(readBankFile(bankPath("Fresh")).names, std::vector<std::string>{"Lead"});
    EXPECT_EQ(aggregator().getNumProgramBanks(), bankCount + 1);
    EXPECT_EQ(programNames(loadedBank("Fresh")), std::vector<std::string>{"Lead"});
    EXPECT_EQ(text(aggregator().getCurrentProgramBank()->getName()), currentBank);
}

TEST_F(ZelvikMirrexBankTest, ExistingFileOfANewBanksNameIsNeverReplaced)
{
    // Written after the application was built, so the file exists while no loaded bank has that
    // name. Its content isn't a bank at all, which shows that the file's existence is enough for
    // the clash message.
    writeBytes(bankPath("Elsewhere"), "kept");
    const int bankCount = aggregator().getNumProgramBanks();
    EXPECT_EQ(binding->importProgram(*presetRecord("X"), "Elsewhere", "X", type).getErrorMessage().toStdString(),
              clashMessage);
    EXPECT_EQ(binding->checkProgramImport("Elsewhere", "X", type).getErrorMessage().toStdString(), clashMessage);
    EXPECT_EQ(readBytes(bankPath("Elsewhere")), "kept");
    EXPECT_EQ(aggregator().getNumProgramBanks(), bankCount);
}

TEST_F(ZelvikMirrexBankTest, UnparsableBankFileKeepsItsBytes)
{
    // The JSON breaks off in the middle. Treating it as an empty bank and saving would destroy
    // what the user could still recover, so the import has to fail before writing and before
    // changing the loaded bank.
    writeBytes(bankPath("Live"), "{\"Name\": \"Live\", ");
    const std::vector<std::string> loadedBefore = programNames(loadedBank("Live"));
    EXPECT_EQ(binding->importProgram(*presetRecord("Lead"), "Live", "Lead", type).getErrorMessage().toStdString(),
              savingFailure());
    EXPECT_EQ(readBytes(bankPath("Live")), "{\"Name\": \"Live\", ");
    EXPECT_EQ(programNames(loadedBank("Live")), loadedBefore);
}

TEST_F(ZelvikMirrexBankTest, BanksFolderThatIsAFileGivesTheSavingFailure)
{
    fs::remove_all(banksFolder());
    // A plain file now stands where the folder should be, so no bank file can be read or created
    // below it. "Live" takes the path for a loaded bank and "Fresh" the one for a new bank, and
    // both must report the same failure.
    writeBytes(banksFolder(), "not a folder");
    const int bankCount = aggregator().getNumProgramBanks();
    for (const char* bank : {"Live", "Fresh"}) {
        const std::string message =
            binding->importProgram(*presetRecord("Lead"), bank, "Lead", type).getErrorMessage().toStdString();
        EXPECT_EQ(message, savingFailure()) << bank;
        EXPECT_EQ(message.substr(message.size() - banksFolder().string().size()), banksFolder().string()) << bank;
    }
    EXPECT_EQ(aggregator().getNumProgramBanks(), bankCount);
    EXPECT_FALSE(loadedBank("Live").containsProgram(Vantor::String("Lead")));
    // Clears the plain file away, so the path is free again when the fixture is torn down.
    fs::remove(banksFolder());
}

TEST_F(ZelvikMirrexBankTest, RefusesBankNamesThatLeaveTheBanksFolder)
{
    // The explicit length 3 keeps the embedded null; without it the string would end there and
    // become the valid name "a". Both kinds of slash are refused on every platform.
    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("a\\b"), std::string(".."),
                                    std::string("."), std::string("a\0b", 3), std::string()}) {
        EXPECT_EQ(binding->importProgram(*presetRecord("Lead"), name, "Lead", type).getErrorMessage().toStdString(),
                  "Invalid bank name")
            << name;
        EXPECT_EQ(binding->checkProgramImport(name, "Lead", type).getErrorMessage().toStdString(), "Invalid bank name")
            << name;
    }
    // Shows that nothing was written: "../x" would have landed beside the banks folder, and "a/b"
    // would have needed a folder "a".
    EXPECT_FALSE(fs::exists(banksFolder().parent_path() / "x.bank"));
    EXPECT_FALSE(fs::exists(banksFolder() / "a"));
}

TEST_F(ZelvikMirrexBankTest, OtherEntityTypesAreRefused)
{
    EXPECT_EQ(
        binding->importProgram(*presetRecord("Lead"), "Live", "Lead", "single_preset").getErrorMessage().toStdString(),
        "Invalid entity type");
    EXPECT_EQ(binding->checkProgramImport("Live", "Lead", type + " ").getErrorMessage().toStdString(),
              "Invalid entity type");
}

TEST_F(ZelvikMirrexBankTest, WritableBankNamesSkipReadOnlyBanks)
{
    juce::StringArray expected;
    for (int index = 0; index < aggregator().getNumProgramBanks(); ++index) {
        Vantor::ProgramBank& bank = *aggregator().getProgramBank(index);
        // Marks one bank read-only and collects the others in the aggregator's order, which the
        // result has to match too.
        if (text(bank.getName()) == "Live")
            bank.setReadOnly(true);
        else
            expected.add(text(bank.getName()));
    }
    // Keeps the comparison from passing with two empty lists.
    ASSERT_GE(expected.size(), 1);
    EXPECT_EQ(binding->getWritableBankNames(type), expected);
}

TEST_F(ZelvikMirrexBankTest, LoadProgramCopiesThePresetsValuesIntoTheCurrentProgram)
{
    Vantor::Program program = ZelvikDefaultProgram::build();
    const float original = program.getParameterValue(3);
    // Picks a value at least 0.375 away from the original, so a load that does nothing can't pass.
    // Both candidates are exact in binary and lose nothing on the way through the JSON text.
    const float changed = original > 0.5f ? 0.125f : 0.875f;
    program.setParameterValue(3, changed);
    Vantor::Variant object(Vantor::Variant::Type::Object);
    program.toJSON(object);
    const std::string json = text(Vantor::JSON::toString(object));
    const auto made = binding->createProgramFromData(json.data(), json.size(), type);

    ASSERT_TRUE(binding->loadProgram(*made).wasOk());
    EXPECT_FLOAT_EQ(aggregator().getCurrentProgramBank()->getCurrentProgram()->getParameterValue(3), changed);
}

} // namespace
