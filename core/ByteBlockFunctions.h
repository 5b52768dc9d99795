#pragma once

#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/Result.h"
#include "core/String.h"

namespace Vantor {

/** Writes the block's bytes to the file, creating it when missing. With `replace` the file ends up holding exactly
    the block, swapped in as one step only when every byte reached storage, so a failure leaves the old contents
    whole; without it the bytes are appended. Answers "OK", or a failure "Error writing file: " followed by the
    file's path when the file cannot be opened, written or completed. Allocates and calls the file system; callers
    serialise access to the path. */
Result writeBlockToFile(const File& file, const HeapBlock<unsigned char>& block, bool replace);

/** Resizes the block to the file's size (0, freeing its storage, for a missing file) and reads the file into it.
    Bytes that cannot be read stay zero. Allocates and calls the file system. */
void readFileToBlock(const File& file, HeapBlock<unsigned char>& block);

/** The block's bytes taken as UTF-8 text (normalised like every outside text; a zero byte ends it). Allocates. */
String blockToString(const HeapBlock<unsigned char>& block);

/** Resizes the block to the text's UTF-8 byte count, without the terminator, and copies the bytes in. Allocates. */
void stringToBlock(const String& text, HeapBlock<unsigned char>& block);

} // namespace Vantor
