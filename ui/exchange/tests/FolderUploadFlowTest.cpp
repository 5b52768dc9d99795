/*
 * Tests uploading a list of presets as one folder, from the call on the manager to the request at
 * the test server. The records are checked first, then warnings are asked, a window takes name and
 * description, and the request goes out; an alert and an action message report a success. Tests
 * set warnings or server faults before the start, because uploadFolder checks the records before
 * it returns. What follows a button press comes through the message loop, so the tests pump it
 * before they look at alerts, requests or the window.
 */
#include "ui/exchange/tests/ServiceFlowTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace ServiceFlowTesting;

class FolderUploadFlowTest : public UploadFlowTest
{
protected:
    // Makes one record per pair, in the given order. The test keeps the shared pointers and can
    // read userId, stamps and validations after the upload has worked on the same objects.
    std::vector<std::shared_ptr<TestProgram>> records(std::vector<std::pair<std::string, std::string>> namesAndOwners)
    {
        std::vector<std::shared_ptr<TestProgram>> made;
        for (auto& [name, owner] : namesAndOwners)
            made.push_back(std::make_shared<TestProgram>(name, owner));
        return made;
    }

    void uploadFolder(const std::vector<std::shared_ptr<TestProgram>>& programs, const std::string& folderName = "Live",
                      bool hidden = false, std::optional<std::string> impersonate = std::nullopt)
    {
        // A vector of TestProgram pointers does not convert to a vector of ProgramPtr, so it is
        // built element by element; the entries still refer to the test's own records.
        std::vector<MirrexManager::ProgramPtr> list(programs.begin(), programs.end());
        manager->uploadFolderToMirrex(folderName, list, child, hidden, impersonate);
    }

    // Null while no folder window exists, which tells a closed window from one that is merely
    // hidden.
    juce::AlertWindow* folderWindow() const { return manager->getFolderUploadWindow(); }

    /** Types into the window's fields and presses "Upload". */
    void fillAndUpload(const juce::String& name, const juce::String& description)
    {
        ASSERT_NE(folderWindow(), nullptr);
        folderWindow()->getTextEditor("BankName")->setText(name);
        manager->getFolderUploadContent()->setText(description);
        ASSERT_TRUE(pressButton(*folderWindow(), "Upload"));
        // The window's modal callback runs from the message loop, so the press takes effect during
        // this call.
        ToolkitTesting::deliverPendingMessages(30);
    }

    /** The folders the server received from the signed-in user. */
    std::vector<Vantor::testing::MirrexTestFolder> folders() const { return server->folders(signedInUserId); }
};

// Records are taken in list order up to the first refusal: "One" has no owner and gets the
// signed-in user, "Two" belongs to user-9 and is refused, "Three" is not even validated. The alert
// is up before uploadFolder returns, so nothing is pumped before these checks.
TEST_F(FolderUploadFlowTest, ARefusedRecordStopsTheFolder)
{
    const auto programs = records({{"One", ""}, {"Two", "user-9"}, {"Three", ""}});
    uploadFolder(programs);
    EXPECT_EQ(programs[0]->userId, signedInUserId);
    EXPECT_EQ(programs[1]->stamps, 0);
    EXPECT_EQ(programs[2]->stamps, 0);
    EXPECT_EQ(programs[2]->validations, 0);
    EXPECT_EQ(alertsIn(*editor).size(), 1u);
    EXPECT_EQ(shownMessage(*editor, "Error"), "Cannot upload Preset - it was originally made by another user.");
    EXPECT_EQ(folderWindow(), nullptr);
    // Gives a request started by mistake time to arrive; without it the empty list would prove
    // little.
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_TRUE(requestsOf("POST", "/v1/presets/folders_one_shot").empty());
}

// Warnings are keyed by preset name and "Two" has none, so two questions are due: "Three" first,
// then "One". The No to the last one drops the whole folder, although the earlier question was
// answered Yes.
TEST_F(FolderUploadFlowTest, WarningsAreAskedLastFirstAndNoEndsTheFlow)
{
    binding->warnings["One"] = "first warning";
    binding->warnings["Three"] = "third warning";
    uploadFolder(records({{"One", ""}, {"Two", ""}, {"Three", ""}}));
    EXPECT_EQ(shownMessage(*editor, "Warning"), "third warning");
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Warning"), "Yes"));
    // Both questions have the title "Warning", so the wait is for the new text; the alert just
    // answered could match the title alone.
    ASSERT_TRUE(pumpUntil([this] { return shownMessage(*editor, "Warning") == "first warning"; }));
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Warning"), "No"));
    ToolkitTesting::deliverPendingMessages(100);
    EXPECT_EQ(folderWindow(), nullptr);
    EXPECT_TRUE(alertsIn(*editor).empty());
}

TEST_F(FolderUploadFlowTest, WarningsAnsweredYesOpenTheWindow)
{
    binding->warnings["One"] = "first warning";
    uploadFolder(records({{"One", ""}}));
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Warning"), "Yes"));
    ASSERT_TRUE(pumpUntil([this] { return folderWindow() != nullptr; }));
}

TEST_F(FolderUploadFlowTest, TheWindowOpensWithTheProposedName)
{
    uploadFolder(records({{"One", ""}}), "Live set");
    ASSERT_NE(folderWindow(), nullptr);
    EXPECT_EQ(folderWindow()->getName(), "Upload Folder");
    EXPECT_EQ(folderWindow()->getParentComponent(), editor.get());
    EXPECT_EQ(folderWindow()->getTextEditorContents("BankName"), "Live set");
    EXPECT_TRUE(folderWindow()->isCurrentlyModal());
    EXPECT_EQ(&folderWindow()->getLookAndFeel(),
              static_cast<juce::LookAndFeel*>(PopupAlertsLookAndFeel::getInstanceIfHeld()));
    ASSERT_NE(manager->getFolderUploadContent(), nullptr);
    EXPECT_EQ(manager->getFolderUploadContent()->getParentComponent(), folderWindow());
    EXPECT_EQ(manager->getFolderUploadContent()->getHeight(), 70);
    EXPECT_TRUE(manager->getFolderUploadContent()->isMultiLine());
}

// The name is checked before the description, so two empty entries give the name error alone.
// Meanwhile the window is hidden, not closed, and it keeps what was typed for the next try.
TEST_F(FolderUploadFlowTest, MissingEntriesAreAskedForOneAtATime)
{
    uploadFolder(records({{"One", ""}}));
    fillAndUpload("", "");
    EXPECT_EQ(shownMessage(*editor, "Error"), "Please enter folder name");
    EXPECT_EQ(alertsIn(*editor).size(), 1u) << "only the error shows; the folder window waits hidden";
    EXPECT_FALSE(folderWindow()->isVisible());
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Error"), "OK"));
    ASSERT_TRUE(pumpUntil([this] { return folderWindow()->isCurrentlyModal(); }));
    EXPECT_TRUE(manager->getFolderUploadContent()->getText().isEmpty());

    fillAndUpload("Live", "");
    EXPECT_EQ(shownMessage(*editor, "Error"), "Please enter folder description");
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Error"), "OK"));
    ASSERT_TRUE(pumpUntil([this] { return folderWindow()->isCurrentlyModal(); }));
    EXPECT_EQ(folderWindow()->getTextEditorContents("BankName"), "Live");
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_TRUE(requestsOf("POST", "/v1/presets/folders_one_shot").empty());
}

// Blanks count as entries: a name of two spaces passes the check for missing entries and arrives
// untrimmed.
TEST_F(FolderUploadFlowTest, SendsTheEntriesAsTypedAndTheDescriptionOnlyAsNotes)
{
    uploadFolder(records({{"One", ""}, {"Two", ""}}), "Live", true);
    fillAndUpload("  ", " \n ");
    ASSERT_NE(waitForAlert("Success"), nullptr);
    EXPECT_EQ(shownMessage(*editor, "Success"), "Folder uploaded successfully.");
    EXPECT_EQ(folderWindow(), nullptr);
    EXPECT_EQ(manager->getFolderUploadContent(), nullptr);

    const auto sent = folders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "  ");
    EXPECT_EQ(sent[0].hidden, "true");
    // With exceptions off, broken JSON gives a discarded value, which fails the comparison below
    // instead of throwing.
    const nlohmann::json metadata = nlohmann::json::parse(sent[0].entityMetadata, nullptr, false);
    EXPECT_EQ(metadata, (nlohmann::json{{"Notes", " \n "}}));
    ASSERT_EQ(sent[0].presets.size(), 2u);
    EXPECT_EQ(sent[0].presets[1].name, "Two");
    EXPECT_EQ(sent[0].presets[1].fileName, "Two.ph");
    EXPECT_EQ(sent[0].presets[1].fileBytes, "bytes of Two");
    const auto requests = requestsOf("POST", "/v1/presets/folders_one_shot");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(hasFormPart(requests[0], "description"));
    EXPECT_FALSE(hasFormPart(requests[0], "Notes"));
}

TEST_F(FolderUploadFlowTest, AnEmptyListSendsAnEmptyPresetsArray)
{
    uploadFolder({});
    fillAndUpload("Live", "Songs");
    ASSERT_NE(waitForAlert("Success"), nullptr);
    const auto requests = requestsOf("POST", "/v1/presets/folders_one_shot");
    ASSERT_EQ(requests.size(), 1u);
    // Without this flag a request lacking the part would pass, since the loop would then check
    // nothing.
    bool found = false;
    for (const auto& [name, value] : Vantor::testing::MirrexTestServer::decodeUrlEncoded(requests[0].body))
        if (name == "presets") {
            found = true;
            EXPECT_EQ(value, "[]");
        }
    EXPECT_TRUE(found);
}

// A clash on a single preset can lead to an "Overwrite" question; for a folder the server's text
// is shown as an error and the listener hears nothing.
TEST_F(FolderUploadFlowTest, ANameClashIsAnErrorWithoutAQuestion)
{
    Vantor::testing::MirrexTestFault fault;
    fault.answer = answerOf(409, R"({"detail":"Folder 'Live' already exists for your user"})");
    server->setFault("/v1/presets/folders_one_shot", fault);
    uploadFolder(records({{"One", ""}}));
    fillAndUpload("Live", "Songs");
    ASSERT_NE(waitForAlert("Error"), nullptr);
    EXPECT_EQ(shownMessage(*editor, "Error"), "Folder 'Live' already exists for your user");
    EXPECT_EQ(shownAlert(*editor, "Warning"), nullptr);
    ToolkitTesting::deliverPendingMessages(100);
    EXPECT_TRUE(uploads.messages.empty());
}

TEST_F(FolderUploadFlowTest, TheMessageFollowsOneSuccessOnly)
{
    uploadFolder(records({{"One", ""}}));
    fillAndUpload("Live", "Songs");
    ASSERT_NE(waitForAlert("Success"), nullptr);
    ASSERT_TRUE(pumpUntil([this] { return !uploads.messages.empty(); }));
    pressButton(*shownAlert(*editor, "Success"), "OK");
    // A cancelled window sends nothing.
    uploadFolder(records({{"Two", ""}}));
    ASSERT_NE(folderWindow(), nullptr);
    ASSERT_TRUE(pressButton(*folderWindow(), "Cancel"));
    ToolkitTesting::deliverPendingMessages(100);
    EXPECT_EQ(folderWindow(), nullptr);
    // Comparing the whole vector also shows that the cancelled second window added no message to
    // that of the first upload.
    EXPECT_EQ(uploads.messages, std::vector<std::string>{"Mirrex list needs update"});
    EXPECT_EQ(folders().size(), 1u);
}

TEST_F(FolderUploadFlowTest, AWindowWhoseEditorWentIsDroppedByTheNextUpload)
{
    uploadFolder(records({{"One", ""}}));
    ASSERT_NE(folderWindow(), nullptr);
    // A SafePointer turns null when its component is deleted, so the deletion can be checked
    // without touching freed memory.
    const juce::Component::SafePointer<juce::AlertWindow> first(folderWindow());
    editor.reset();
    ToolkitTesting::deliverPendingMessages(50);
    // Its callback did nothing: the window stays with the manager.
    EXPECT_EQ(folderWindow(), first.getComponent());

    openEditor();
    editor->addAndMakeVisible(child);
    uploadFolder(records({{"Two", ""}}));
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(folderWindow(), nullptr);
    EXPECT_EQ(folderWindow()->getParentComponent(), editor.get());
}

TEST_F(FolderUploadFlowTest, ANewWindowReplacesAnOpenOneAndOutlivesItsEnd)
{
    uploadFolder(records({{"One", ""}}), "First");
    const juce::Component::SafePointer<juce::AlertWindow> first(folderWindow());
    uploadFolder(records({{"Two", ""}}), "Second");
    EXPECT_EQ(first, nullptr);
    // Lets a late callback of the first window arrive. It must not clear the manager's pointers,
    // which belong to the second window by now.
    ToolkitTesting::deliverPendingMessages(100);
    ASSERT_NE(folderWindow(), nullptr);
    EXPECT_EQ(folderWindow()->getTextEditorContents("BankName"), "Second");
    EXPECT_TRUE(folderWindow()->isCurrentlyModal());
    EXPECT_NE(manager->getFolderUploadContent(), nullptr);
}

TEST_F(FolderUploadFlowTest, DestroyingTheManagerDeletesTheOpenWindow)
{
    uploadFolder(records({{"One", ""}}));
    const juce::Component::SafePointer<juce::AlertWindow> window(folderWindow());
    ASSERT_NE(window, nullptr);
    manager->removeActionListener(&uploads);
    manager.reset();
    EXPECT_EQ(window, nullptr);
    ToolkitTesting::deliverPendingMessages(100);
    EXPECT_TRUE(alertsIn(*editor).empty());
    // Puts a manager with the same listener back, so whatever runs after the test body finds one
    // in place.
    manager = std::make_unique<MirrexManager>(nullptr);
    manager->addActionListener(&uploads);
}

} // namespace
