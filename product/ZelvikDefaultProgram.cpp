/*
 * Builds the starting program in layers: parameters and metadata with their defaults first, then
 * the values read from a program text, and last a fixed name and bank. The overload without
 * arguments feeds the embedded text through the same path.
 */
#include "product/ZelvikDefaultProgram.h"

#include "core/JSON.h"
#include "product/ZelvikHostParameters.h"
#include "product/ZelvikMetadataKeys.h"

#include <cstddef>

namespace VantorEmbedded {
extern const unsigned char defaultProgramText[];
// The array is declared without a bound, so its length has to come from this separate symbol, and
// the two must describe the same data.
extern const std::size_t defaultProgramTextSize;
} // namespace VantorEmbedded

std::string_view ZelvikDefaultProgram::getText() noexcept
{
    return {reinterpret_cast<const char*>(VantorEmbedded::defaultProgramText), VantorEmbedded::defaultProgramTextSize};
}

Vantor::Program ZelvikDefaultProgram::build()
{
    return build(getText());
}

Vantor::Program ZelvikDefaultProgram::build(std::string_view text)
{
    Vantor::Program program(Vantor::String("Default"), ZelvikHostParameters::count, Vantor::String::empty,
                            Vantor::String::empty);
    ZelvikHostParameters::addTo(program);
    ZelvikMetadataKeys::addProgramDefaults(program);

    // The text is read as its exact length: the embedded bytes carry no terminator.
    const Vantor::String json(text.data(), 0, static_cast<int64_t>(text.size()));
    Vantor::Variant root(Vantor::Variant::Type::Object);
    Vantor::JSON::parse(json, root);
    program.fromJSON(root, nullptr);

    // Set after the text is read, so these values replace "Default" and whatever name or bank the
    // text carried.
    program.setName(Vantor::String("Amp 1 Rhythm 01"));
    program.setBank(Vantor::String("Oskevar"), 1000);
    return program;
}
