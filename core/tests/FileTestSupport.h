#pragma once

#include "core/File.h"
#include "testing/TempFolder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vantor::testing {

/** The bytes of a file on disk, read with the standard library so the code under test is not its own witness. */
inline std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string fileText(const std::string& path)
{
    const auto bytes = fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline File fileIn(const TempFolder& folder, const std::string& name)
{
    return File(String(folder.child(name)));
}

} // namespace Vantor::testing
