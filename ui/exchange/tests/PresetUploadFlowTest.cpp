/*
 * Tests uploading a single preset: who may upload it, what the request carries, and how warnings,
 * name clashes and failures are shown. A test calls upload, which runs the owner check and the
 * binding's checks before it returns, so their alerts are read at once. The server's answer
 * arrives through the message loop and is awaited with waitForAlert or pumpUntil. Where nothing
 * further may happen, the loop is pumped for a while and then requests, alerts and messages are
 * counted. The parameterised suites put their cases in tables of rows, with shared fixtures built
 * on PresetUploadFlowTest.
 */
#include "ui/exchange/tests/ServiceFlowTestSupport.h"

namespace {

using namespace ServiceFlowTesting;

constexpr const char* otherUserMessage = "Cannot upload Preset - it was originally made by another user.";

class PresetUploadFlowTest : public UploadFlowTest
{
protected:
    // Returns the record so that a test can see what the upload changed in it. A null starter
    // stands for the fixture's child, because a default argument cannot name a non-static member.
    std::shared_ptr<TestProgram> upload(const std::string& name, const std::string& owner = {}, bool hidden = false,
                                        std::optional<std::string> impersonate = std::nullopt,
                                        juce::Component* starter = nullptr)
    {
        auto program = std::make_shared<TestProgram>(name, owner);
        manager->uploadProgramToMirrex(program, starter != nullptr ? *starter : child, hidden, impersonate);
        return program;
    }
};

struct OwnerRow
{
    // Becomes the last part of the test's name through the lambda at the table, so it must be
    // unique there and hold only letters, digits or underscores.
    const char* name;
    std::string owner;
    std::optional<std::string> impersonate;
    /** Empty: uploaded; otherwise the text of the "Error" alert. */
    std::string refusal;
    // On a refusal this equals the owner before the upload, as a refused record is left as it was.
    std::string ownerAfter;
    bool impersonatedAfter;
};

class PresetUploadOwnerTest : public PresetUploadFlowTest, public ::testing::WithParamInterface<OwnerRow>
{};

// The upload acts for the impersonated user if there is one, otherwise for the signed-in user. A
// preset without owner takes over that id, and one with an owner passes only if the ids are equal.
// So "user-9" passes when user-9 is impersonated and is refused without impersonation.
TEST_P(PresetUploadOwnerTest, UploadsOnlyPresetsOfTheUser)
{
    const OwnerRow& row = GetParam();
    const auto program = upload("Lead", row.owner, false, row.impersonate);
    // Read before any message is pumped: the owner is settled within the upload call, not by the
    // server's answer.
    EXPECT_EQ(program->userId, row.ownerAfter);
    EXPECT_EQ(program->impersonated, row.impersonatedAfter);
    if (!row.refusal.empty()) {
        EXPECT_EQ(shownMessage(*editor, "Error"), row.refusal);
        EXPECT_EQ(program->stamps, 0);
        ToolkitTesting::deliverPendingMessages(50);
        EXPECT_TRUE(requestsOf("POST", "/v1/presets").empty());
        return;
    }
    ASSERT_NE(waitForAlert("Success"), nullptr);
    EXPECT_EQ(shownMessage(*editor, "Success"), "Preset uploaded successfully.");
    const auto posts = requestsOf("POST", "/v1/presets");
    ASSERT_EQ(posts.size(), 1u);
    // An absent part reads as an empty string in the next check, so its presence has to be checked
    // on its own.
    EXPECT_EQ(hasFormPart(posts[0], "impersonate_user_id"), row.impersonate.has_value());
    EXPECT_EQ(formPart(posts[0], "impersonate_user_id"), row.impersonate.value_or(""));
    // The binding validates once, and for the user the upload acts for, not simply for the one
    // signed in.
    ASSERT_EQ(binding->validatedUserIds.size(), 1u);
    EXPECT_EQ(binding->validatedUserIds[0], row.impersonate.value_or(signedInUserId));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PresetUploadOwnerTest,
    ::testing::Values(OwnerRow{"NoOwner", "", std::nullopt, "", signedInUserId, false},
                      OwnerRow{"NoOwnerImpersonated", "", std::string("user-9"), "", "user-9", true},
                      OwnerRow{"OwnerIsTheSignedInUser", signedInUserId, std::nullopt, "", signedInUserId, false},
                      OwnerRow{"OwnerIsOnlyTheImpersonatedUser", "user-9", std::string("user-9"), "", "user-9", true},
                      OwnerRow{"OwnerIsAnotherUser", "user-9", std::nullopt, otherUserMessage, "user-9", false},
                      OwnerRow{"OwnerDiffersOnlyInLetterCase", "USER-7", std::nullopt, otherUserMessage, "USER-7",
                               false}),
    [](const ::testing::TestParamInfo<OwnerRow>& info) { return std::string(info.param.name); });

struct FieldRow
{
    const char* name;
    std::string presetName;
    bool hidden;
    // Form fields are text, so the flag is expected as the word "true" or "false".
    std::string hiddenSent;
    std::string fileName;
};

class PresetUploadFieldTest : public PresetUploadFlowTest, public ::testing::WithParamInterface<FieldRow>
{};

TEST_P(PresetUploadFieldTest, SendsTheFields)
{
    upload(GetParam().presetName, {}, GetParam().hidden);
    ASSERT_NE(waitForAlert("Success"), nullptr);
    const auto posts = requestsOf("POST", "/v1/presets");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(formPart(posts[0], "hidden"), GetParam().hiddenSent);
    EXPECT_EQ(formPart(posts[0], "name"), GetParam().presetName);
    EXPECT_EQ(formPart(posts[0], "entity_type"), "full_signal_chain");
    const auto presets = server->presets(signedInUserId);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].fileName, GetParam().fileName);
    EXPECT_EQ(presets[0].fileBytes, "bytes of " + GetParam().presetName);
    EXPECT_NE(presets[0].entityMetadata.find("\"preset\""), std::string::npos);
}

// An empty name is not refused here, unlike an empty folder name: the file is then called just
// ".ph", the extension being added to whatever the name is.
INSTANTIATE_TEST_SUITE_P(Table, PresetUploadFieldTest,
                         ::testing::Values(FieldRow{"Shown", "Lead", false, "false", "Lead.ph"},
                                           FieldRow{"Hidden", "Lead", true, "true", "Lead.ph"},
                                           FieldRow{"EmptyName", "", false, "false", ".ph"}),
                         [](const ::testing::TestParamInfo<FieldRow>& info) { return std::string(info.param.name); });

// The first upload creates "Lead" and the second one clashes with it. Only the second is
// impersonated and so has a part the first lacks; the overwrite is therefore compared with
// posts[1], which shows that it repeats the clashing request and not an earlier one.
TEST_F(PresetUploadFlowTest, ANameClashAsksAndOverwritesWithTheSameFields)
{
    upload("Lead", {}, true);
    ASSERT_NE(waitForAlert("Success"), nullptr);
    pressButton(*shownAlert(*editor, "Success"), "OK");
    // The first message has to be in before the second upload starts, so that the final count of
    // two can be put down to the overwrite.
    pumpUntil([this] { return uploads.messages.size() == 1; });

    upload("Lead", {}, true, std::string("user-7"));
    juce::AlertWindow* question = waitForAlert("Warning");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(shownMessage(*editor, "Warning"), "Preset 'Lead' already exists for your user");
    ASSERT_TRUE(pressButton(*question, "Overwrite"));
    ASSERT_NE(waitForAlert("Success"), nullptr);
    EXPECT_EQ(shownMessage(*editor, "Success"), "Preset overwritten successfully.");

    const auto posts = requestsOf("POST", "/v1/presets");
    const auto puts = requestsOf("PUT", "/v1/presets");
    ASSERT_EQ(posts.size(), 2u);
    ASSERT_EQ(puts.size(), 1u);
    for (const char* field : {"name", "entity_type", "entity_metadata", "hidden", "impersonate_user_id"})
        EXPECT_EQ(formPart(puts[0], field), formPart(posts[1], field)) << field;
    EXPECT_EQ(formPart(puts[0], "hidden"), "true");
    EXPECT_EQ(formPart(puts[0], "impersonate_user_id"), "user-7");
    EXPECT_TRUE(pumpUntil([this] { return uploads.messages.size() == 2; }));
}

struct ClashAnswerRow
{
    const char* name;
    /** How the question is answered; empty: no question expected, an "Error" alert instead. */
    std::string answer;
};

class PresetUploadClashAnswerTest : public PresetUploadFlowTest, public ::testing::WithParamInterface<ClashAnswerRow>
{};

// Turning the question down, by button or by key, ends the flow silently: no PUT, no further
// alert, and the one message is that of the first upload.
TEST_P(PresetUploadClashAnswerTest, SendsNothingMore)
{
    upload("Lead");
    ASSERT_NE(waitForAlert("Success"), nullptr);
    pressButton(*shownAlert(*editor, "Success"), "OK");
    ToolkitTesting::deliverPendingMessages(50);
    upload("Lead");
    juce::AlertWindow* question = waitForAlert("Warning");
    ASSERT_NE(question, nullptr);
    // Component declares keyPressed as public, so the call goes through the base class; being
    // virtual, it still reaches the alert window's own handling.
    if (GetParam().answer == "Escape")
        static_cast<juce::Component&>(*question).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    else
        ASSERT_TRUE(pressButton(*question, GetParam().answer));
    ToolkitTesting::deliverPendingMessages(300);
    EXPECT_TRUE(requestsOf("PUT", "/v1/presets").empty());
    EXPECT_TRUE(alertsIn(*editor).empty());
    EXPECT_EQ(uploads.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, PresetUploadClashAnswerTest,
                         ::testing::Values(ClashAnswerRow{"Cancel", "Cancel"}, ClashAnswerRow{"Escape", "Escape"}),
                         [](const ::testing::TestParamInfo<ClashAnswerRow>& info) {
                             return std::string(info.param.name);
                         });

// The clash is recognised by the server's wording, letter case included. The same sentence with
// capitals, though also a 409, is shown as a plain error.
TEST_F(PresetUploadFlowTest, AClashInOtherLetterCaseIsAnError)
{
    Vantor::testing::MirrexTestFault fault;
    fault.answer = answerOf(409, R"({"detail":"Preset 'Lead' Already Exists For Your User"})");
    server->setFault("/v1/presets", fault);
    upload("Lead");
    ASSERT_NE(waitForAlert("Error"), nullptr);
    EXPECT_EQ(shownMessage(*editor, "Error"), "Preset 'Lead' Already Exists For Your User");
    EXPECT_EQ(shownAlert(*editor, "Warning"), nullptr);
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_TRUE(uploads.messages.empty());
}

// Only PUT is replaced, so the first POST succeeds and the second clashes by the server's own
// rule. The PUT then answers with the very text that raises the question after a POST; here it
// must end in an error, or the user could be asked again and again.
TEST_F(PresetUploadFlowTest, AFailedOverwriteIsAnErrorEvenWhenItClashesAgain)
{
    server->setEndpoint("PUT", "/v1/presets", [](const Vantor::testing::MirrexRecordedRequest&, const std::string&) {
        return answerOf(409, R"({"detail":"Preset 'Lead' already exists for your user"})");
    });
    upload("Lead");
    ASSERT_NE(waitForAlert("Success"), nullptr);
    pressButton(*shownAlert(*editor, "Success"), "OK");
    ToolkitTesting::deliverPendingMessages(50);
    upload("Lead");
    juce::AlertWindow* question = waitForAlert("Warning");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(pressButton(*question, "Overwrite"));
    ASSERT_NE(waitForAlert("Error"), nullptr);
    EXPECT_EQ(shownMessage(*editor, "Error"), "Preset 'Lead' already exists for your user");
    EXPECT_EQ(shownAlert(*editor, "Warning"), nullptr);
    EXPECT_EQ(requestsOf("PUT", "/v1/presets").size(), 1u);
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_EQ(uploads.messages.size(), 1u);
}

struct WarningRow
{
    const char* name;
    std::string answer;
    bool uploaded;
};

class PresetUploadWarningTest : public PresetUploadFlowTest, public ::testing::WithParamInterface<WarningRow>
{};

// The question is up when upload returns, so it is fetched without waiting. The POST count at the
// end shows that the request depends on the answer: one after Yes, none after No.
TEST_P(PresetUploadWarningTest, AsksBeforeUploading)
{
    binding->warnings["Lead"] = "This preset uses a pack you may not share.";
    upload("Lead");
    juce::AlertWindow* question = shownAlert(*editor, "Warning");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(shownMessage(*editor, "Warning"), "This preset uses a pack you may not share.");
    ASSERT_TRUE(pressButton(*question, GetParam().answer));
    if (GetParam().uploaded) {
        ASSERT_NE(waitForAlert("Success"), nullptr);
    } else {
        ToolkitTesting::deliverPendingMessages(300);
        EXPECT_TRUE(alertsIn(*editor).empty());
    }
    EXPECT_EQ(requestsOf("POST", "/v1/presets").size(), GetParam().uploaded ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, PresetUploadWarningTest,
                         ::testing::Values(WarningRow{"Yes", "Yes", true}, WarningRow{"No", "No", false}),
                         [](const ::testing::TestParamInfo<WarningRow>& info) { return std::string(info.param.name); });

// The reason given by the binding is shown word for word. This check comes after the owner check,
// so the record has its new owner although nothing is sent.
TEST_F(PresetUploadFlowTest, ARefusalOfTheBindingShowsItsReason)
{
    binding->refusals["Lead"] = "This preset cannot be shared.";
    const auto program = upload("Lead");
    EXPECT_EQ(shownMessage(*editor, "Error"), "This preset cannot be shared.");
    // The record already carries the signed-in user.
    EXPECT_EQ(program->userId, signedInUserId);
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_TRUE(requestsOf("POST", "/v1/presets").empty());
}

struct DeletedRow
{
    const char* name;
    int status; ///< 0: the server's own success
};

class PresetUploadDeletedComponentTest : public PresetUploadFlowTest, public ::testing::WithParamInterface<DeletedRow>
{};

// The component that started the upload is deleted while the request is under way. Neither a
// success nor a clash may then show anything or send a message, even though the editor is still
// there.
TEST_P(PresetUploadDeletedComponentTest, GetsNoAlertQuestionOrMessage)
{
    Vantor::testing::MirrexTestFault fault;
    fault.holdUntilReleased = true;
    // With status 0 the fault only holds the request back, and the server answers it in its usual
    // way.
    if (GetParam().status != 0)
        fault.answer = answerOf(GetParam().status, R"({"detail":"Preset 'Lead' already exists for your user"})");
    server->setFault("/v1/presets", fault);
    auto starter = std::make_unique<juce::Component>();
    // A separate component is used so that it can be deleted while the editor lives on and can
    // still be searched for alerts.
    editor->addAndMakeVisible(*starter);
    upload("Lead", {}, false, std::nullopt, starter.get());
    // The request must have reached the server before the component goes; otherwise the test would
    // cover a deletion before sending.
    ASSERT_TRUE(server->waitUntilHeld(1, std::chrono::seconds(5)));
    starter.reset();
    server->releaseHeldRequests();
    ToolkitTesting::deliverPendingMessages(300);
    waitForBusyWindowsToClose();
    ToolkitTesting::deliverPendingMessages(100);
    EXPECT_TRUE(alertsIn(*editor).empty());
    EXPECT_TRUE(uploads.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, PresetUploadDeletedComponentTest,
                         ::testing::Values(DeletedRow{"Success", 0}, DeletedRow{"Clash", 409}),
                         [](const ::testing::TestParamInfo<DeletedRow>& info) { return std::string(info.param.name); });

/** Records, with each action message, whether the "Success" alert was already up. */
struct OrderRecordingListener : juce::ActionListener
{
    explicit OrderRecordingListener(juce::Component& editor) : editor(editor) {}
    void actionListenerCallback(const juce::String& message) override
    {
        // The alert is looked up at the moment the message arrives, as a later look could not tell
        // which of the two came first.
        heard.push_back({message.toStdString(), shownAlert(editor, "Success") != nullptr});
    }
    juce::Component& editor;
    std::vector<std::pair<std::string, bool>> heard;
};

// One upload succeeds and one fails with status 500. A single entry with a true flag therefore
// shows both that the failure sent no message and that the success sent its message after the
// alert.
TEST_F(PresetUploadFlowTest, TheListHearsOneMessagePerSuccessAfterTheAlert)
{
    OrderRecordingListener listener(*editor);
    manager->addActionListener(&listener);
    upload("Lead");
    ASSERT_NE(waitForAlert("Success"), nullptr);
    ASSERT_TRUE(pumpUntil([&listener] { return !listener.heard.empty(); }));
    pressButton(*shownAlert(*editor, "Success"), "OK");
    Vantor::testing::MirrexTestFault failing;
    failing.answer = answerOf(500, "{}");
    server->setFault("/v1/presets", failing);
    upload("Bass");
    ASSERT_NE(waitForAlert("Error"), nullptr);
    ToolkitTesting::deliverPendingMessages(100);
    // The listener is a local object and the manager outlives it, so it is taken off before it
    // goes out of scope.
    manager->removeActionListener(&listener);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].first, "Mirrex list needs update");
    EXPECT_TRUE(listener.heard[0].second);
}

} // namespace
