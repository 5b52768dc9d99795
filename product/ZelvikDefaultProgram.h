#pragma once

#include "app_framework/Program.h"

#include <string_view>

/** The program the product starts from: its 193 host parameters, its program metadata with their defaults, and the
    values of the default program text that every deliverable carries (resources/DefaultProgram.json, written by
    tools/make_default_program.py).
*/
class ZelvikDefaultProgram
{
public:
    /** The embedded default program text: exactly its bytes, not terminated. Any thread; allocates nothing. */
    static std::string_view getText() noexcept;

    /** build(getText()). */
    static Vantor::Program build();

    /** A program named "Default" with room for 193 parameters, an empty model and an empty author; the 193 host
        parameters with their table defaults; the program metadata keys with their defaults; then the values of
        `text` read as program JSON; then the name "Amp 1 Rhythm 01", the bank "Oskevar" and the version 1000. A text
        that does not parse or read leaves the table defaults (and whatever it read before failing); nothing is
        reported. Message thread; allocates. */
    static Vantor::Program build(std::string_view text);

    ZelvikDefaultProgram() = delete;
};
