/*
 * Creates a uniquely named folder under the system's temporary folder and deletes it with its
 * contents on destruction.
 */
#include "testing/TempFolder.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

namespace Vantor::testing {

TempFolder::TempFolder()
{
    std::random_device device;
    std::mt19937_64 generator(device());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vantor-test-" + std::to_string(generator()));
        std::error_code error;
        // create_directory returns false when the name already exists, so an existing folder is
        // not taken over; the loop draws another number.
        if (std::filesystem::create_directory(candidate, error)) {
            root = std::filesystem::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("could not create a temporary test folder");
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace Vantor::testing
