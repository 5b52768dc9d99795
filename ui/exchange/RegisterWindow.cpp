/*
 * Shows a form for choosing a username and reports how it was closed. Buttons and keys both lead
 * to finish(), which ends the parent's modal state with 1 for save or 0 for cancel; the name
 * itself is fetched separately through getTypedUsername(). Positions and fonts are set in
 * resized(), since most of them depend on the window size.
 */
#include "ui/exchange/RegisterWindow.h"

namespace {

constexpr const char* titleText = "Join the community";
constexpr const char* subtitleText = "Create a username for your profile";
constexpr const char* hintText = "Use between 6-30 characters.";
constexpr const char* noteText = "This appears in your Orvane Exchange profile.";
constexpr const char* emptyFieldText = "Create username";
const juce::Colour emptyFieldColour(0xff656565);

// Falls back to JUCE's default font when no typeface was supplied; the height applies either way.
juce::Font fontOf(const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font = typeface != nullptr ? juce::Font(typeface) : juce::Font();
    font.setHeight(height);
    return font;
}

} // namespace

RegisterWindow::RegisterWindow(juce::Typeface::Ptr boldTypeface, juce::Typeface::Ptr mediumTypeface)
    : titleLabel(titleText, titleText), subtitleLabel(subtitleText, subtitleText), hintLabel(hintText, hintText),
      profileNoteLabel(noteText, noteText), saveButton("Save username"), cancelButton("Cancel"),
      bold(std::move(boldTypeface)), medium(std::move(mediumTypeface))
{
    // The list type is spelled out because the pointers have different types and none could be
    // deduced. The children are members, so adding them passes no ownership.
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &titleLabel, &subtitleLabel, &hintLabel, &usernameEditor, &profileNoteLabel, &saveButton, &cancelButton})
        addAndMakeVisible(child);

    // Return and the save button share one callback, as Escape and the cancel button do, so each
    // pair gives the same result.
    usernameEditor.onReturnKey = [this] { finish(1); };
    saveButton.onClick = usernameEditor.onReturnKey;
    usernameEditor.onEscapeKey = [this] { finish(0); };
    cancelButton.onClick = usernameEditor.onEscapeKey;

    titleLabel.setJustificationType(juce::Justification::centred);
    subtitleLabel.setJustificationType(juce::Justification::centred);
    hintLabel.setJustificationType(juce::Justification::centredLeft);
    usernameEditor.setJustification(juce::Justification::centredLeft);
    profileNoteLabel.setJustificationType(juce::Justification::centredLeft);
    usernameEditor.setTextToShowWhenEmpty(emptyFieldText, emptyFieldColour);
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::finish(int result)
{
    // The parent is the modal component, not this window; without a parent the call does nothing.
    if (juce::Component* parent = getParentComponent())
        parent->exitModalState(result);
}

juce::String RegisterWindow::getTypedUsername() const
{
    // Exactly what was typed, so it may be empty or outside the range named in the hint. The
    // placeholder is not part of it.
    return usernameEditor.getText();
}

void RegisterWindow::resized()
{
    const float width = static_cast<float>(getWidth());
    const float scale = static_cast<float>(getHeight()) * 0.9587379f / 325.0f;
    const int textWidth = static_cast<int>(width * 0.884f);
    const int left = static_cast<int>(width * 0.058f);
    const int lineHeight = static_cast<int>(13.0f * scale);

    titleLabel.setBounds(20, 5, textWidth, lineHeight);
    subtitleLabel.setBounds(left, titleLabel.getBottom() + 10, textWidth, 40);
    // Insets of 0.19 on both sides of a 0.62 width centre the buttons in the text column.
    const int buttonX = static_cast<int>(width * 0.884f * 0.19f + width * 0.058f);
    const int buttonWidth = static_cast<int>(0.62f * width * 0.884f);
    const int fieldHeight = static_cast<int>(40.0f * scale);
    // The tops are fixed while the height scales: at scale 1 this button ends at 255, 8 pixels
    // above the next.
    saveButton.setBounds(buttonX, 215, buttonWidth, fieldHeight);
    cancelButton.setBounds(buttonX, 263, buttonWidth, fieldHeight);
    // Half-way between the subtitle and the bottom of "Save username", in double precision.
    const int editorY = static_cast<int>(
        (static_cast<double>(saveButton.getBottom() - subtitleLabel.getY()) + 5.5 * static_cast<double>(scale)) * 0.5);
    usernameEditor.setBounds(left, editorY, textWidth, fieldHeight);
    hintLabel.setBounds(left, static_cast<int>(static_cast<float>(editorY) - 13.0f * scale - 1.0f), textWidth,
                        lineHeight);
    profileNoteLabel.setBounds(left, static_cast<int>(static_cast<float>(usernameEditor.getBottom()) + scale + 1.0f),
                               textWidth, lineHeight);

    titleLabel.setFont(fontOf(bold, 13.0f * scale));
    // Not scaled, because the subtitle's height is a fixed 40 pixels.
    subtitleLabel.setFont(fontOf(bold, 22.0f));
    hintLabel.setFont(fontOf(bold, 13.0f * scale));
    profileNoteLabel.setFont(fontOf(bold, 13.0f * scale));
    const juce::Font fieldFont = fontOf(medium, 17.0f * scale);
    // Restyles text already typed as well; true also keeps the font for later typing.
    usernameEditor.applyFontToAllText(fieldFont, true);
}
