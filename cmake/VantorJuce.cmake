# JUCE's modules are source modules: every target that links them compiles them again. The project compiles them
# once into a static library and re-exports their include folders and definitions, so every JUCE-based subsystem,
# the deliverables and the tests share one copy.

find_package(PkgConfig REQUIRED)
# Debian's JUCE uses the system codec and image libraries instead of bundled copies.
pkg_check_modules(VANTOR_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
                  flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

set(VANTOR_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    # The standalone talks to ALSA devices and to a JACK server; JACK is loaded at run time, so a machine without it
    # still runs on ALSA.
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# vantor_add_juce_modules(<target> [DEFINITIONS defs...])
#   A static library holding the JUCE modules the project uses, compiled once with the given extra definitions.
function(vantor_add_juce_modules target)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_audio_devices
            juce::juce_audio_formats
            juce::juce_gui_extra
            juce::juce_dsp
        PUBLIC
            juce::juce_recommended_config_flags
            PkgConfig::VANTOR_JUCE_SYSTEM_LIBS)
    target_compile_definitions(${target}
        PUBLIC
            ${VANTOR_JUCE_DEFINITIONS} ${ARG_DEFINITIONS}
        INTERFACE
            $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    # The standalone program's JACK client name. Only the JACK device code reads it, so it is set on the one module
    # source that holds that code rather than on every target that uses JUCE.
    set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp TARGET_DIRECTORY ${target}
                 APPEND PROPERTY COMPILE_DEFINITIONS JUCE_JACK_CLIENT_NAME="Mirelune")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE VISIBILITY_INLINES_HIDDEN TRUE
                                               C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
endfunction()
