#pragma once

#include "services/exchange/juce/MirrexWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel in which a user who reaches the preset-sharing service for the first time chooses a user name: a title,
    two explanatory texts, the name field and the buttons "Save username" and "Cancel".

    It is the custom component of a modal alert window (its parent). Return in the field and "Save username" end
    the parent's modal state with 1, Escape and "Cancel" with 0; the panel checks nothing and sends nothing, its
    owner reads the typed name from usernameEditor. The texts use the product's Inter typefaces, handed in by the
    owner. Message thread only; constructing allocates.
*/
class RegisterWindow : public MirrexWindows::RegisterPanel
{
public:
    /** Builds the children with `boldTypeface` for the texts and `mediumTypeface` for the name field (null: JUCE's
        default typeface). */
    RegisterWindow(juce::Typeface::Ptr boldTypeface, juce::Typeface::Ptr mediumTypeface);
    ~RegisterWindow() override;

    RegisterWindow(const RegisterWindow&) = delete;
    RegisterWindow& operator=(const RegisterWindow&) = delete;

    /** Lays the children out for the current size (designed for 350 x 340) and sets their fonts. */
    void resized() override;
    /** The text of usernameEditor. */
    juce::String getTypedUsername() const override;

    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::Label hintLabel;
    /** The typed user name, read by the owner as typed. */
    juce::TextEditor usernameEditor;
    juce::Label profileNoteLabel;
    juce::TextButton saveButton;
    juce::TextButton cancelButton;

private:
    /** Ends the parent's modal state with `result` (nothing without a parent). */
    void finish(int result);

    juce::Typeface::Ptr bold;
    juce::Typeface::Ptr medium;
};
