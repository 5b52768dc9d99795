#pragma once

#include "tools/ui_screenshots/ScreenshotSubjects.h"

/** The subjects of the main editor's footer popups: the tuner popup in tune and 30 cents flat, the mini tuner, the
    MIDI settings in both views and the input level popup, each over the main editor and alone. Message thread;
    allocates; runs audio through `application` to give the tuner a pitch. */
namespace FooterScreenshotSubjects {

std::vector<ScreenshotSubjects::Subject> all(ZelvikAudioApplication& application);

} // namespace FooterScreenshotSubjects
