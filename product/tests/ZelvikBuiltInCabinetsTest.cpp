#include "assembly/ZelvikProductAssembly.h"
#include "cabinet/ZelvikCabinet.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "product/ZelvikAudioApplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A fresh process whose built-in folder is the build's: the default program names two built-in cabinets, which
// the chain must get from the built-in folder with no user cabinet folder present. The process ends without
// running the destructors of statics, as JUCE is still set up then.
int defaultProgramCabinetsLoad()
{
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, VANTOR_BUILTIN_RESOURCES_FOLDER, 1);
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    const auto* transparent = ZelvikCabinet::getTransparentCabinet()->irHandler.get();
    const auto* cabinet1 = application.audioProcessor.getCabinetProcessor(1, 0).getIRHandler();
    const auto* cabinet2 = application.audioProcessor.getCabinetProcessor(2, 0).getIRHandler();
    const bool loaded = cabinet1 != nullptr && cabinet2 != nullptr && cabinet1 != transparent &&
                        cabinet2 != transparent && cabinet1 != cabinet2 &&
                        application.audioProcessor.getCabinetProcessor(1, 1).getIRHandler() == cabinet1 &&
                        application.audioProcessor.getCabinetProcessor(2, 1).getIRHandler() == cabinet2;
    if (!loaded)
        std::fprintf(stderr, "cabinet handlers %p %p, transparent %p\n", static_cast<const void*>(cabinet1),
                     static_cast<const void*>(cabinet2), static_cast<const void*>(transparent));
    return loaded ? 0 : 1;
}

TEST(ZelvikBuiltInCabinetsTest, TheDefaultProgramsCabinetsComeFromTheBuiltInFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(defaultProgramCabinetsLoad()), ::testing::ExitedWithCode(0), "");
}

} // namespace
