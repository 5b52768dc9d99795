#include "app_framework/ProgramBank.h"
#include "app_framework/juce/AudioApplication.h"
#include "core/JSON.h"
#include "core/Utf.h"

#include <cstring>

namespace Vantor::juce_ext {

namespace {

const char* const sessionMetadataMember = "Session Metadata";

/** UTF-8 that may hold zero bytes: every run between them must be well-formed. */
bool isWellFormedUtf8WithZeros(const unsigned char* bytes, int64_t size)
{
    const char* cursor = reinterpret_cast<const char*>(bytes);
    int64_t remaining = size;
    while (remaining > 0) {
        const void* zero = std::memchr(cursor, 0, static_cast<std::size_t>(remaining));
        const int64_t runLength = zero != nullptr ? static_cast<const char*>(zero) - cursor : remaining;
        if (runLength > 0 && !isValidUtf8(cursor, runLength, true))
            return false;
        const int64_t consumed = zero != nullptr ? runLength + 1 : runLength;
        cursor += consumed;
        remaining -= consumed;
    }
    return true;
}

/** The state text as stored without encryption: '{' ... '}' and one terminating zero, the only zero in the block. */
bool isPlainStateText(const unsigned char* bytes, int64_t size)
{
    return size >= 2 && bytes[0] == '{' && bytes[size - 1] == 0 && bytes[size - 2] == '}' &&
           isValidUtf8(reinterpret_cast<const char*>(bytes), size, true);
}

String textOf(const unsigned char* bytes, int64_t numBytes)
{
    return String(reinterpret_cast<const char*>(bytes), 0, numBytes);
}

bool toStateBytes(const String& text, StateBytes& bytes)
{
    const int64_t numBytes = text.getNumBytes(true);
    if (!bytes.setSize(numBytes))
        return false;
    if (numBytes > 1)
        std::memcpy(bytes.data(), text.toRawUTF8(), static_cast<std::size_t>(numBytes - 1));
    return true;
}

String programText(const Program& program)
{
    Variant root(Variant::Type::Object);
    program.toJSON(root);
    return JSON::toString(root);
}

} // namespace

void AudioApplication::getStateInformation(juce::MemoryBlock& destData)
{
    prepareStateInformation();
    const Program* program = getCurrentProgramObject();
    if (program == nullptr)
        return;

    Variant root(Variant::Type::Object);
    program->toJSON(root);
    if (!sessionMetadata.isEmpty()) {
        Variant session(Variant::Type::Object);
        for (const auto& entry : sessionMetadata)
            session.asObject().setProperty(entry.key, entry.value);
        root.asObject().setProperty(sessionMetadataMember, session);
    }

    StateBytes stateBytes;
    StateBytes stored;
    const bool encoded = toStateBytes(JSON::toString(root), stateBytes);
    if (encoded && stateEncryptor->encrypt(stateBytes, stored).wasOk()) {
        destData.append(stored.data(), static_cast<std::size_t>(stored.size()));
        return;
    }

    // The host must get something it can restore; the plain text of a default program is the safest thing to
    // keep when the state itself cannot be stored.
    const ProgramBank* bank = aggregator.getCurrentProgramBank();
    const Program fallback = Program::createUserCopy("Default", bank->getDefaultProgram(), "Default",
                                                     descriptor != nullptr ? descriptor->getVersionNumber() : 0);
    const String text = programText(fallback);
    destData.replaceAll(text.toRawUTF8(), static_cast<std::size_t>(text.getNumBytes(true)));
    applyCurrentProgram();
}

void AudioApplication::restoreDefaultState(String& text)
{
    ProgramBank* bank = aggregator.getCurrentProgramBank();
    if (bank == nullptr)
        return;
    const Program defaultProgram = bank->getDefaultProgram();
    withdrawLiveProgram();
    aggregator.clear();
    aggregator.addProgramBank(ProgramBank("Default", defaultProgram, descriptor), true);
    publishLiveProgram();
    text = programText(Program::createUserCopy("Default", defaultProgram, "Default",
                                               descriptor != nullptr ? descriptor->getVersionNumber() : 0));
}

void AudioApplication::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 1 || aggregator.getCurrentProgramBank() == nullptr)
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int64_t size = sizeInBytes;

    String text;
    if (isPlainStateText(bytes, size)) {
        text = textOf(bytes, size - 1);
    } else {
        StateBytes input;
        StateBytes output;
        if (!input.setSize(size))
            return;
        std::memcpy(input.data(), bytes, static_cast<std::size_t>(size));
        if (stateEncryptor->decrypt(input, output).failed())
            restoreDefaultState(text);
        else if (output.size() > 0 && isWellFormedUtf8WithZeros(output.data(), output.size()))
            text = textOf(output.data(), output.size() - 1);
    }
    if (text.isEmpty())
        return;

    Variant root;
    if (JSON::parse(text, root).failed() || !root.isObject())
        return;

    const Variant& session = root.asObject().getProperty(sessionMetadataMember);
    if (session.isObject()) {
        const VariantObject& members = session.asObject();
        for (int i = 0; i < members.count(); ++i)
            setSessionMetadata(members.getPropertyName(i), members.getPropertyValue(i));
    }

    ProgramBank* bank = aggregator.getCurrentProgramBank();
    if (bank == nullptr)
        return;
    Program program = bank->getDefaultProgram();
    if (program.fromJSON(root, compatibilityHandler.get()).failed())
        return;
    if (compatibilityHandler->updateProgram(program).failed())
        return;
    if (storeProgram(program).failed())
        return;
    applyCurrentProgram();
}

} // namespace Vantor::juce_ext
