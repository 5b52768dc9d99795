#include "cabinet/Zenit.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace Vantor {

namespace {

struct ParameterDeclaration
{
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

constexpr ParameterDeclaration declarations[] = {
    {"Status0", 0.0f, 1.0f, 1.0f},
    {"Input Level0", -18.0f, 18.0f, 0.5f},
    {"Resonance0", 0.0f, 100.0f, 0.0f},
    {"HPF Frequency0", 10.0f, 400.0f, 0.0f},
    {"LPF Frequency0", 6000.0f, 22000.0f, 1.0f},
    {"Delay0", 0.0f, 20.0f, 0.0f},
    {"Panning0", -100.0f, 100.0f, 0.0f},
    {"Output Level0", 0.0f, 1.0f, 0.5f},
    {"Phase0", 0.0f, 1.0f, 0.0f},
    {"Solo0", 0.0f, 1.0f, 0.0f},
    {"Consolidate", 0.0f, 1.0f, 0.0f},
};

bool beginsWith(const String& text, const char* prefix)
{
    const std::string s = text.toStdString();
    return s.rfind(prefix, 0) == 0;
}

} // namespace

template <typename T, int Inputs, int Outputs>
Zenit<T, Inputs, Outputs>::Zenit(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<T>(2, 2, sampleRate, name, numParameters)
{
    static_assert(sizeof declarations / sizeof declarations[0] == numParameters);
    for (int32_t i = 0; i < numParameters; ++i) {
        const ParameterDeclaration& d = declarations[i];
        this->addParameter(i, String(d.name), d.defaultValue, {d.minimum, d.maximum, 0, 0.0f, 0.0f, true, true});
    }
    this->addMetadata(irPathKey(), Variant(String("")));
    this->applyAllValues();
}

template <typename T, int Inputs, int Outputs>
String Zenit<T, Inputs, Outputs>::irPathKey()
{
    return String("IRPath0");
}

template <typename T, int Inputs, int Outputs>
Result Zenit<T, Inputs, Outputs>::validateMetadata(const String& key, const Variant& value)
{
    if (!beginsWith(key, "IRPath"))
        return Result::failure(String("Unknown Metadata key: ") + key);
    if (value.isVoid() || (value.isString() && value.getString().isEmpty()))
        return Result::success();
    if (!value.isString())
        return Result::failure(String("Metadata value of ") + key + " is not a file path");

    const String path = value.getString();
    std::error_code error;
    // status follows links, so a link to a pipe or device is judged by what it leads to; nothing is opened.
    const std::filesystem::file_status status = std::filesystem::status(path.toStdString(), error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
        return Result::failure(String("File: ") + path + " does not exist");
    return Result::failure(String("File: ") + path + " is not a valid audio format");
}

template <typename T, int Inputs, int Outputs>
void Zenit<T, Inputs, Outputs>::processMono(const T* input, T* output, int32_t numSamples) noexcept
{
    if (numSamples > 0 && input != output)
        std::memmove(output, input, static_cast<size_t>(numSamples) * sizeof(T));
}

template class Zenit<float, 1, 1>;

} // namespace Vantor
