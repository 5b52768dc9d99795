# Project-wide helpers: every subsystem folder is one library with its sources globbed from the folder itself and
# its tests from tests/, so adding a class never needs a build-file edit.

set(VANTOR_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# CI builds the project's own targets with warnings as errors; JUCE's module sources build in their own target
# without these options, so its warnings never stop a build.
option(VANTOR_WERROR "Treat warnings in the project's own code as errors" OFF)
if(VANTOR_WERROR)
    list(APPEND VANTOR_WARNINGS -Werror)
endif()

# Floating-point code whose reference values assume no fused multiply-add.
set(VANTOR_STRICT_FP -ffp-contract=off)

# vantor_add_library(<target> LABEL <label> [STRICT_FP] [DEPENDS libs...] [TEST_DEPENDS libs...] [EXCLUDE files...]
#                    [TEST_PROPERTIES name value...])
#   Builds <target> from the *.cpp files of the current folder and, when tests/*.cpp exist, <target>_tests labelled
#   <label> in CTest, each test with the further CTest properties given. EXCLUDE names files of the folder or of
#   tests/ (as "tests/<file>") to leave out. Include paths are rooted at the repository.
function(vantor_add_library target)
    cmake_parse_arguments(ARG "STRICT_FP" "LABEL" "DEPENDS;TEST_DEPENDS;EXCLUDE;TEST_PROPERTIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources})
        set(scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} ${scope} ${ARG_DEPENDS})
    if(sources)
        target_compile_options(${target} PRIVATE ${VANTOR_WARNINGS})
    endif()
    if(ARG_STRICT_FP)
        target_compile_options(${target} ${scope} ${VANTOR_STRICT_FP})
    endif()

    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM test_sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    if(test_sources)
        add_executable(${target}_tests ${test_sources} ${PROJECT_SOURCE_DIR}/testing/IsolatedHomeEnvironment.cpp)
        target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPENDS} vantor_test_support GTest::gtest GTest::gmock
                                                      GTest::gtest_main Threads::Threads)
        target_compile_options(${target}_tests PRIVATE ${VANTOR_WARNINGS})
        target_compile_definitions(${target}_tests PRIVATE
                                   VANTOR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                                   VANTOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
        # Tests that open windows find the virtual display that the test script starts for the whole run.
        gtest_discover_tests(${target}_tests
                             TEST_PREFIX "${ARG_LABEL}."
                             DISCOVERY_TIMEOUT 60
                             PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "VANTOR_TEST=1" ${ARG_TEST_PROPERTIES})
    endif()
endfunction()
