#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Vantor::testing {

/** What a command wrote to its standard output, and its exit status as pclose reports it. */
struct CommandOutput
{
    std::string text;
    int status = -1;
};

inline CommandOutput runCommand(const std::string& command)
{
    CommandOutput out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, n);
    out.status = pclose(pipe);
    return out;
}

inline std::string readTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/** A generated text split into the numbers it holds and the text around them (each number replaced by '#'). A
    number starts where no letter, digit, '_' or '.' stands before it, so digits inside names stay text. */
struct NumbersAndText
{
    std::vector<double> numbers;
    std::string text;
};

inline NumbersAndText splitNumbers(const std::string& source)
{
    NumbersAndText out;
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    std::size_t i = 0;
    while (i < source.size()) {
        const bool boundary = i == 0 || (!isWordChar(source[i - 1]) && source[i - 1] != '.');
        const char c = source[i];
        const bool startsNumber =
            std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            ((c == '-' || c == '+' || c == '.') && i + 1 < source.size() &&
             (std::isdigit(static_cast<unsigned char>(source[i + 1])) != 0 || (source[i + 1] == '.' && c != '.')));
        if (boundary && startsNumber) {
            char* end = nullptr;
            const double value = std::strtod(source.c_str() + i, &end);
            const std::size_t length = static_cast<std::size_t>(end - (source.c_str() + i));
            if (length > 0 && (i + length >= source.size() || !isWordChar(source[i + length]) ||
                               source[i + length] == 'f' || source[i + length] == 'F')) {
                out.numbers.push_back(value);
                out.text += '#';
                i += length;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

/** Checks a checked-in generated file against what its generator writes now: the text around the numbers must be
    identical, and each number must agree within `relativeTolerance` of the larger magnitude (or of `scale` when
    that is larger, for entries that are zero up to rounding), since another machine's maths library moves the last
    digits. A generator that cannot run (interpreter or packages missing) fails the check: the dependency script
    installs them. */
inline void expectGeneratorOutputMatches(const std::string& command, const std::string& storedPath,
                                         double relativeTolerance, double scale = 0.0)
{
    const CommandOutput generated = runCommand(command);
    ASSERT_EQ(generated.status, 0) << "the generator failed or could not run: " << command;
    const NumbersAndText now = splitNumbers(generated.text);
    const NumbersAndText stored = splitNumbers(readTextFile(storedPath));
    ASSERT_FALSE(stored.numbers.empty()) << storedPath << " holds no numbers";
    ASSERT_EQ(now.numbers.size(), stored.numbers.size()) << storedPath;
    if (now.text != stored.text) {
        const auto mismatch = std::mismatch(now.text.begin(), now.text.end(), stored.text.begin(), stored.text.end());
        const std::size_t at = static_cast<std::size_t>(mismatch.first - now.text.begin());
        const std::size_t from = at < 40 ? 0 : at - 40;
        ADD_FAILURE() << storedPath << ": the text around the numbers differs ('#' stands for a number); stored \""
                      << stored.text.substr(from, 80) << "\", generated \"" << now.text.substr(from, 80) << "\"";
    }
    int reported = 0;
    for (std::size_t i = 0; i < now.numbers.size(); ++i) {
        const double a = now.numbers[i];
        const double b = stored.numbers[i];
        const double bound = relativeTolerance * std::max({std::abs(a), std::abs(b), scale});
        if (!(std::abs(a - b) <= bound) && reported++ < 10)
            ADD_FAILURE() << storedPath << ": number " << i << " is " << b << " but the generator writes " << a
                          << " (tolerance " << bound << ")";
    }
}

} // namespace Vantor::testing
