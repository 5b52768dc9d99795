#pragma once

#include "core/String.h"

namespace Vantor {

/** Where a path text for a user impulse response may point.

    Such texts arrive in presets, banks and host states, so only a plain local audio file is accepted. The text
    itself is judged first, before anything on disk is looked at: it must be absolute or begin with a known path
    variable ("${documents}" and the others); it must not be a URL ("scheme:"), nor begin with two separators (the
    network "\\server\share" and device "\\?\", "\\.\" forms and their '/' spellings); it must have no "." or ".."
    component and no control character; and its extension must be .wav, .aif, .aiff or .aifc in any letter case.
    Only then is the expanded absolute path looked up, following links, without opening it: nothing there, or a
    folder, is missing. The reader later opens the file without waiting and refuses anything but a regular file, so a
    pipe or a device never blocks and is never read.

    Any thread; allocates (text work), touches the file system only for a text that passed.
*/
struct ImpulseResponsePath
{
    enum class Verdict
    {
        accepted, ///< a path to an existing entry that is not a folder
        refused,  ///< the text breaks a rule
        missing   ///< the text is fine, but nothing (or a folder) is there
    };

    /** Judges text. */
    static ImpulseResponsePath check(const String& text);

    Verdict verdict = Verdict::refused;
    /** The expanded absolute path once the text passed its checks; otherwise the text as given. */
    String path;
};

} // namespace Vantor
