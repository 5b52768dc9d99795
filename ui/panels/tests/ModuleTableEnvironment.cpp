#include "assembly/ZelvikProductAssembly.h"
#include "product/Model.h"

#include <gtest/gtest.h>

namespace {

// The models, their names and their panel factories come from the assembly's table, given once per process before
// any test builds an application.
class ModuleTableEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Zelvik::Model::setModuleTable(ZelvikProductAssembly::moduleTable()); }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new ModuleTableEnvironment);

} // namespace
