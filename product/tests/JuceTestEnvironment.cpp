#include "product/tests/ZelvikModuleTestSupport.h"

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new ZelvikModuleTesting::JuceEnvironment);

} // namespace
