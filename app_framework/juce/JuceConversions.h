#pragma once

#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/MD5.h"
#include "core/String.h"

#include <juce_core/juce_core.h>

namespace Vantor {

/** Conversions between the framework's text, file and byte-block values and JUCE's, kept here so that core/ stays
    free of JUCE. Every text crosses as UTF-8 and is normalised on the way in (String's rule: ill-formed parts become
    U+FFFD), so JUCE never sees ill-formed UTF-8 and a String made from a juce::String is always well-formed. Any
    thread; each allocates for the value it makes. */

/** The juce::String's UTF-8 text as a String, normalised; an empty juce::String gives the empty String. */
String fromJuceString(const juce::String& text);

/** A juce::String of the text; the empty juce::String for a null String. Text built from raw bytes is normalised
    first. */
juce::String toJuceString(const String& text);

/** A juce::File of the path read as UTF-8; juce::File() for an empty or null path. */
juce::File toJuceFile(const File& file);

/** All bytes of the block taken as UTF-8 text (normalised; a zero byte ends the text). */
juce::String blockToJuceString(const HeapBlock<unsigned char>& block);

/** Resizes the block to the text's UTF-8 byte count, terminator excluded, and copies those bytes in. */
void juceStringToBlock(const juce::String& text, HeapBlock<unsigned char>& block);

/** The MD5 digest of the text's UTF-8 bytes, terminator excluded (RFC 1321). */
MD5Digest md5(const juce::String& text);

} // namespace Vantor
