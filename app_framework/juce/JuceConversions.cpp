/*
 * Carries texts, paths and byte blocks between the framework's types and JUCE's as UTF-8.
 * Everything bound for a juce::String or juce::File passes through toJuceString, which repairs
 * ill-formed text first, and the digest takes its bytes by way of fromJuceString.
 */
#include "app_framework/juce/JuceConversions.h"

#include "core/Utf.h"

#include <cstring>

namespace Vantor {

String fromJuceString(const juce::String& text)
{
    return String(text.toRawUTF8());
}

juce::String toJuceString(const String& text)
{
    if (text.isNull())
        return {};
    int64_t codePoints = 0;
    // A null result means ill-formed text. Rebuilding the String from the characters normalises
    // it, so the second call passes this test and the recursion ends after one step.
    if (utf8EndIfWellFormed(text.toRawUTF8(), codePoints) == nullptr)
        return toJuceString(String(text.toRawUTF8()));
    return juce::String::fromUTF8(text.toRawUTF8(), static_cast<int>(text.getNumBytes(false)));
}

juce::File toJuceFile(const File& file)
{
    if (file.getPath().isNullOrEmpty())
        return {};
    return juce::File(toJuceString(file.getPath()));
}

juce::String blockToJuceString(const HeapBlock<unsigned char>& block)
{
    if (block.size() <= 0)
        return {};
    return toJuceString(String(reinterpret_cast<const char*>(block.data()), 0, block.size()));
}

void juceStringToBlock(const juce::String& text, HeapBlock<unsigned char>& block)
{
    const auto size = static_cast<int64_t>(text.getNumBytesAsUTF8());
    if (!block.setSize(size))
        return;
    if (size > 0)
        std::memcpy(block.data(), text.toRawUTF8(), static_cast<std::size_t>(size));
}

MD5Digest md5(const juce::String& text)
{
    return md5(fromJuceString(text));
}

} // namespace Vantor
