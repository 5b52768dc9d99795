/*
 * Posts presets and folders through the client and compares the form parts the test server
 * recorded, in order and byte by byte. leadPreset() and folderOf() build the requests, while
 * partsOf() and expectParts() bring the recorded parts into a comparable form. A preset, or a
 * folder with presets, goes out as multipart; a folder without presets is URL-encoded. Further
 * tests cover file names with quotes and line ends, refusals with their status, and replacing a
 * preset whose name is taken. The server keeps what it accepted per user, so the tests check the
 * stored result as well as the request.
 */
#include "services/exchange/juce/tests/MirrexClientTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace Vantor::testing;

namespace {

// The client's own text for a 500; it takes the place of any detail in the body.
const juce::String serverError = "Unexpected server error. Please try again later.";

// A field or file part as the server saw it.
struct Part
{
    std::string name;
    std::string content;
    // The empty defaults let a plain field be written as {name, content}. They are still compared,
    // so a field that arrives with a file name or a content type fails.
    std::string fileName = {};
    std::string contentType = {};
};

// Reduces each recorded part to the four values that are compared and keeps their order.
std::vector<Part> partsOf(const MirrexRecordedRequest& request)
{
    std::vector<Part> parts;
    for (const MirrexRecordedFormPart& part : request.formParts)
        parts.push_back({part.name, part.content, part.fileName, part.contentType});
    return parts;
}

// Compares by position, so the order of the parts counts as much as their content.
void expectParts(const std::vector<Part>& actual, const std::vector<Part>& expected)
{
    // The loop below indexes both lists, so a different length must end the helper here. It
    // returns to the caller, whose own checks still run.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the index and name of the part to each failure inside the loop.
        SCOPED_TRACE("part " + std::to_string(i) + " " + expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].content, expected[i].content);
        EXPECT_EQ(actual[i].fileName, expected[i].fileName);
        EXPECT_EQ(actual[i].contentType, expected[i].contentType);
    }
}

// Builds a new object on each call, so no two requests share one and a change to one can't show in
// another.
juce::var metadata()
{
    // The unique_ptr owns the object until release() hands it to the juce::var, which keeps it
    // alive by reference count from then on.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty("amp", "Lead");
    object->setProperty("gain", 7);
    return juce::var(object.release());
}

// JUCE's multi-line layout of metadata(), line ends included.
const std::string metadataText = "{\r\n  \"amp\": \"Lead\",\r\n  \"gain\": 7\r\n}";
// The length is given because the bytes include a zero, at which a plain C string would end: P, H,
// 00, 01, FF, e, n, d make 8. The literal is split so that the e isn't taken as a further digit of
// the FF escape.
const std::string presetBytes("PH\0\x01\xFF"
                              "end",
                              8);

// The common request: hidden, the folder id and the impersonated user are left at their defaults
// for the tests to set.
MirrexClient::PostPresetRequest leadPreset()
{
    MirrexClient::PostPresetRequest preset;
    preset.entityType = "amp_preset";
    preset.name = "Lead";
    preset.entityMetadata = metadata();
    preset.fileData = juce::MemoryBlock(presetBytes.data(), presetBytes.size());
    preset.fileName = "Lead.ph";
    return preset;
}

// ---- the preset form -----------------------------------------------------------------------------------------

struct PresetFormCase
{
    const char* name;
    bool update;
    // Unset and false are separate inputs, though both are sent as "false".
    std::optional<bool> hidden;
    // Empty means that the form has no preset_folder_id field.
    const char* presetFolderId;
    // Unset leaves the field out, while an empty string is still sent as an empty field.
    std::optional<std::string> impersonateUserId;
    std::vector<Part> expectedExtraFields; // after "entity_metadata"
    // The text of the "hidden" field, which is part of each row's form, and also what the server
    // must have stored.
    const char* expectedHidden;
};

void PrintTo(const PresetFormCase& c, std::ostream* os)
{
    *os << c.name;
}

// The server fixture with one row of the table below as its parameter.
class MirrexPresetFormTest : public MirrexServiceTest, public ::testing::WithParamInterface<PresetFormCase>
{};

// Sends the row's preset by POST or PUT, checks the request line, boundary, token and parts, then
// looks at what the server kept.
TEST_P(MirrexPresetFormTest, SendsTheFieldsInOrderThenTheFile)
{
    const PresetFormCase& c = GetParam();
    MirrexClient::PostPresetRequest preset = leadPreset();
    preset.hidden = c.hidden;
    preset.presetFolderId = c.presetFolderId;
    preset.impersonateUserId = c.impersonateUserId;
    int status = -1;
    const juce::Result result = c.update ? client.updatePreset(preset, &status) : client.postPreset(preset, &status);
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
    // Creating answers 201 and updating 200; the form itself is the same.
    EXPECT_EQ(status, c.update ? 200 : 201);

    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, c.update ? "PUT" : "POST");
    EXPECT_EQ(request.path, "/v1/presets");
    const std::string type = request.header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind with position 0 looks at the start alone, so this is a starts-with test. It must hold
    // before substr() cuts the boundary off behind the prefix.
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    const std::string boundary = type.substr(prefix.size());
    // The boundary is 16 characters, each a lower-case hex digit.
    EXPECT_EQ(boundary.size(), 16u);
    EXPECT_EQ(boundary.find_first_not_of("0123456789abcdef"), std::string::npos) << boundary;
    // Uploads carry the registered user's token, not the automatic one.
    EXPECT_EQ(request.header("authorization"), "Bearer " + registeredUserSession.token.toStdString());

    std::vector<Part> expected = {{"product_type", "test_product"},
                                  {"entity_type", "amp_preset"},
                                  {"name", "Lead"},
                                  {"hidden", c.expectedHidden},
                                  {"entity_metadata", metadataText}};
    // The optional fields belong between the metadata and the file, so they go in before the file
    // part is added.
    expected.insert(expected.end(), c.expectedExtraFields.begin(), c.expectedExtraFields.end());
    expected.push_back({"preset_file", presetBytes, "Lead.ph", "application/octet-stream"});
    expectParts(partsOf(request), expected);

    // For the update row nothing was posted beforehand, so this also shows that the test server
    // stores a preset on a PUT alone.
    const auto kept = server.presets("user-7");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].hidden, c.expectedHidden);
    EXPECT_EQ(kept[0].fileBytes, presetBytes);
}

// The rows differ in the optional inputs. An empty impersonation is sent but an empty folder id is
// not, and when both are set the impersonated user comes first.
INSTANTIATE_TEST_SUITE_P(
    Fields, MirrexPresetFormTest,
    ::testing::Values(PresetFormCase{"HiddenAbsent", false, std::nullopt, "", std::nullopt, {}, "false"},
                      PresetFormCase{"HiddenFalse", false, false, "", std::nullopt, {}, "false"},
                      PresetFormCase{"HiddenTrue", false, true, "", std::nullopt, {}, "true"},
                      PresetFormCase{"EmptyImpersonationStillSent",
                                     false,
                                     std::nullopt,
                                     "",
                                     std::string(),
                                     {{"impersonate_user_id", ""}},
                                     "false"},
                      PresetFormCase{"ImpersonationThenFolder",
                                     false,
                                     std::nullopt,
                                     "folder-3",
                                     std::string("user-2"),
                                     {{"impersonate_user_id", "user-2"}, {"preset_folder_id", "folder-3"}},
                                     "false"},
                      PresetFormCase{"UpdateSendsTheSameFormWithPut",
                                     true,
                                     true,
                                     "folder-3",
                                     std::nullopt,
                                     {{"preset_folder_id", "folder-3"}},
                                     "true"}),
    [](const ::testing::TestParamInfo<PresetFormCase>& info) { return std::string(info.param.name); });

// ---- names that try to leave their quotes --------------------------------------------------------------------

struct InjectionCase
{
    const char* name;
    // Used as the preset's name and, with ".ph" added, as its file name.
    std::string presetName;
    std::string expectedFileName;
};

void PrintTo(const InjectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexPresetNameInjectionTest : public MirrexServiceTest, public ::testing::WithParamInterface<InjectionCase>
{};

// The name travels twice: as the content of the "name" part, where it must arrive unchanged, and
// as the file name in a part header, where it must be escaped.
TEST_P(MirrexPresetNameInjectionTest, ArrivesAsOneFilePartWithTheEscapedName)
{
    const InjectionCase& c = GetParam();
    MirrexClient::PostPresetRequest preset = leadPreset();
    preset.name = juce::String::fromUTF8(c.presetName.c_str());
    preset.fileName = preset.name + ".ph";
    const juce::Result result = client.postPreset(preset, nullptr);
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();

    // The number of parts matters as much as the text: a name that broke out of its header would
    // show up as an extra part or a cut file name.
    expectParts(partsOf(onlyRequest()), {{"product_type", "test_product"},
                                         {"entity_type", "amp_preset"},
                                         {"name", c.presetName},
                                         {"hidden", "false"},
                                         {"entity_metadata", metadataText},
                                         {"preset_file", presetBytes, c.expectedFileName, "application/octet-stream"}});
}

// Quote, carriage return and line feed become %22, %0D and %0A, so a"b, a line end and c give
// a%22b%0D%0Ac.ph. Spaces, colons, semicolons and equals signs stay as they are. Unescaped, the
// second name would end its header and begin a form field that names another user.
INSTANTIATE_TEST_SUITE_P(
    Names, MirrexPresetNameInjectionTest,
    ::testing::Values(
        InjectionCase{"QuoteAndLineEnd", "a\"b\r\nc", "a%22b%0D%0Ac.ph"},
        InjectionCase{
            "ImpersonationField",
            "x\"\r\nContent-Disposition: form-data; name=\"impersonate_user_id\"\r\n\r\nuser-1\r\n",
            "x%22%0D%0AContent-Disposition: form-data; name=%22impersonate_user_id%22%0D%0A%0D%0Auser-1%0D%0A."
            "ph"}),
    [](const ::testing::TestParamInfo<InjectionCase>& info) { return std::string(info.param.name); });

// ---- folders -------------------------------------------------------------------------------------------------

MirrexClient::PresetFolderRequest folderOf(int presetCount)
{
    MirrexClient::PresetFolderRequest folder;
    folder.name = "Live set";
    auto notes = std::make_unique<juce::DynamicObject>();
    notes->setProperty("Notes", "Friday");
    folder.entityMetadata = juce::var(notes.release());
    folder.hidden = false;
    for (int i = 0; i < presetCount; ++i) {
        const std::string bytes = "preset " + std::to_string(i);
        // A new object for each preset, because a shared one would end up with the last slot in
        // all of them.
        auto item = std::make_unique<juce::DynamicObject>();
        item->setProperty("slot", i);
        folder.presets.add({"amp_preset", "P" + juce::String(i), juce::var(item.release()),
                            juce::MemoryBlock(bytes.data(), bytes.size()), "P" + juce::String(i) + ".ph"});
    }
    return folder;
}

// JUCE's multi-line text of the folder's metadata, with CRLF line ends.
const std::string folderMetadataText = "{\r\n  \"Notes\": \"Friday\"\r\n}";

TEST_F(MirrexServiceTest, AFolderSendsItsFieldsThePresetListAndThenOneFilePartPerPreset)
{
    int status = -1;
    ASSERT_TRUE(client.postPresetFolder(folderOf(3), &status).wasOk());
    EXPECT_EQ(status, 201);
    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/presets/folders_one_shot");
    const std::vector<Part> parts = partsOf(request);
    // Five fields and three files. It must hold before parts[4], the preset list, is read.
    ASSERT_EQ(parts.size(), 8u);

    // The list is JUCE's multi-line text; each item's metadata is a JSON value inside it, not a text.
    const std::string presetsText = parts[4].content;
    EXPECT_NE(presetsText.find("\r\n"), std::string::npos);
    // Ordered, so that the member order of each item survives parsing; unreadable text gives a
    // discarded value, which the is_array() check reports.
    const nlohmann::ordered_json presets = nlohmann::ordered_json::parse(presetsText, nullptr, false);
    ASSERT_TRUE(presets.is_array()) << presetsText;
    ASSERT_EQ(presets.size(), 3u);
    // The list's own text is used as its expected content, since the loop below checks it item by
    // item. Here it just holds the place of the part.
    std::vector<Part> expected = {{"product_type", "test_product"},
                                  {"name", "Live set"},
                                  {"hidden", "false"},
                                  {"entity_metadata", folderMetadataText},
                                  {"presets", presetsText}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The list item names its file part, and this name is what ties the two together: item 1
        // points to the part fpn_1.
        const std::string partName = "fpn_" + std::to_string(i);
        const nlohmann::ordered_json& item = presets[static_cast<size_t>(i)];
        const nlohmann::ordered_json expectedItem = {{"name", "P" + std::to_string(i)},
                                                     {"entity_type", "amp_preset"},
                                                     {"entity_metadata", {{"slot", i}}},
                                                     {"file_parameter_name", partName}};
        // Metadata sent as a quoted text instead of a nested object would fail here too.
        EXPECT_EQ(item.dump(), expectedItem.dump()); // member order included
        expected.push_back(
            {partName, "preset " + std::to_string(i), "P" + std::to_string(i) + ".ph", "application/octet-stream"});
    }
    expectParts(parts, expected);
    const auto kept = server.folders("user-7");
    ASSERT_EQ(kept.size(), 1u);
    // The server found a file for each of the three list items.
    EXPECT_EQ(kept[0].presets.size(), 3u);
}

TEST_F(MirrexServiceTest, AnEmptyFolderIsSentUrlEncodedWithoutFileParts)
{
    // No presets means no files to carry, which is what switches the request from multipart to
    // URL-encoded.
    MirrexClient::PresetFolderRequest folder = folderOf(0);
    folder.hidden = true;
    // Set but empty, so the field must appear with an empty value, as in the preset form.
    folder.impersonateUserId = "";
    ASSERT_TRUE(client.postPresetFolder(folder, nullptr).wasOk());
    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(request.formParts.empty());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"product_type", "test_product"},        {"name", "Live set"},        {"hidden", "true"},
        {"entity_metadata", folderMetadataText}, {"impersonate_user_id", ""}, {"presets", "[]"}};
    // Compared as decoded pairs in order, so the test doesn't depend on how a space or a bracket
    // is escaped. The preset list is still sent, as "[]".
    EXPECT_EQ(MirrexTestServer::decodeUrlEncoded(request.body), expected);
    ASSERT_EQ(server.folders("user-7").size(), 1u);
}

// ---- failures ------------------------------------------------------------------------------------------------

struct UploadFailureCase
{
    const char* name;
    // Unset means the server isn't told to fail; the test then provokes a real refusal by posting
    // the same preset twice.
    std::optional<MirrexTestFault> fault;
    // Picks the call under test and the path the fault is set on.
    bool folder;
    juce::String expectedMessage;
    int expectedStatus;
};

void PrintTo(const UploadFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexUploadFailureTest : public MirrexServiceTest, public ::testing::WithParamInterface<UploadFailureCase>
{};

// Brings about the refusal, repeats or makes the upload, and checks the message, the status and
// that the user stays signed in.
TEST_P(MirrexUploadFailureTest, ReachesTheCallerWithItsStatus)
{
    const UploadFailureCase& c = GetParam();
    if (c.fault)
        server.setFault(c.folder ? "/v1/presets/folders_one_shot" : "/v1/presets", *c.fault);
    else
        ASSERT_TRUE(client.postPreset(leadPreset(), nullptr).wasOk()); // the name is taken from now on
    // Starts at -1, so the expected status must come from the call under test; the first post
    // above was given no status pointer.
    int status = -1;
    const juce::Result result =
        c.folder ? client.postPresetFolder(folderOf(1), &status) : client.postPreset(leadPreset(), &status);
    EXPECT_EQ(result.getErrorMessage(), c.expectedMessage);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(status, c.expectedStatus);
    // These refusals say nothing about the token, so the session must survive them, in contrast to
    // the 401 tested below.
    EXPECT_FALSE(registeredUserSession.token.isEmpty());
}

// A 500 hides its detail behind the general text, while the 413 passes its detail on. NameTaken
// sets no fault: its 409 and its message come from the server's own check.
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexUploadFailureTest,
    ::testing::Values(
        UploadFailureCase{"ServerError", mirrexAnswer(500, R"({"detail":"ignored"})"), false, serverError, 500},
        UploadFailureCase{"FolderServerError", mirrexAnswer(500, "{}"), true, serverError, 500},
        UploadFailureCase{"NameTaken", std::nullopt, false, "Preset 'Lead' already exists for your user", 409},
        UploadFailureCase{"FolderDetail", mirrexAnswer(413, R"({"detail":"Folder too large"})"), true,
                          "Folder too large", 413}),
    [](const ::testing::TestParamInfo<UploadFailureCase>& info) { return std::string(info.param.name); });

// Follows the path a caller takes after a clash: post, be refused by name, then send the same
// request as an update.
TEST_F(MirrexServiceTest, AnUpdateReplacesThePresetWhoseNameClashed)
{
    ASSERT_TRUE(client.postPreset(leadPreset(), nullptr).wasOk());
    MirrexClient::PostPresetRequest changed = leadPreset();
    // The length of 3 leaves out the literal's closing zero, so the stored bytes equal "new"
    // below.
    changed.fileData = juce::MemoryBlock("new", 3);
    int status = 0;
    const juce::Result clash = client.postPreset(changed, &status);
    // Makes sure the refusal is the name clash before the update is tried.
    ASSERT_TRUE(clash.getErrorMessage().contains("already exists for your user")) << clash.getErrorMessage();
    ASSERT_TRUE(client.updatePreset(changed, &status).wasOk());
    EXPECT_EQ(status, 200);
    const auto kept = server.presets("user-7");
    // Still one preset: the update has replaced the first one and not added a second.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].fileBytes, "new");
}

TEST_F(MirrexServiceTest, AnUnauthorisedUploadClearsOnlyTheRegisteredSession)
{
    // Replaces the registered session with user r, whose token the server answers with 401.
    registeredUserSession.setFromToken(MirrexTestServer::encodeToken(R"({"sub":"r","exp":4000000000})"),
                                       "r@example.com", "reg");
    // Taken before the upload, to compare with after it.
    const juce::String automaticToken = automaticSession.token;
    int status = 0;
    const juce::Result result = client.postPreset(leadPreset(), &status);
    EXPECT_EQ(status, 401);
    EXPECT_EQ(result.getErrorMessage(), "Invalid token");
    // The 401 must clear the session whose token was sent, name included, while the automatic
    // session checked below keeps both token and name.
    EXPECT_TRUE(registeredUserSession.token.isEmpty());
    EXPECT_TRUE(registeredUserSession.userName.isEmpty());
    EXPECT_EQ(automaticSession.token, automaticToken);
    EXPECT_EQ(automaticSession.userName, "player1");
    // The refused upload has left nothing behind under that user.
    EXPECT_TRUE(server.presets("r").empty());
}

} // namespace
