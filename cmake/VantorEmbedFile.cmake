# Embeds one file into the program as a byte array: vantor_embed_file(<target> FILE <path> SYMBOL <name>) adds to
# <target> a generated source defining, in namespace VantorEmbedded,
#     extern const unsigned char <name>[];   the file's bytes, not terminated
#     extern const std::size_t <name>Size;   their number
# regenerated whenever the file changes. The same file run as a script (cmake -P) writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
    file(READ "${INPUT}" hex HEX)
    file(SIZE "${INPUT}" size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
           bytes "${bytes}")
    file(WRITE "${OUTPUT}"
         "// Generated from ${INPUT}; do not edit.\n"
         "#include <cstddef>\n\n"
         "namespace VantorEmbedded {\n\n"
         "extern const unsigned char ${SYMBOL}[];\n"
         "extern const std::size_t ${SYMBOL}Size;\n\n"
         "const unsigned char ${SYMBOL}[] = {\n${bytes}0x00};\n"
         "const std::size_t ${SYMBOL}Size = ${size};\n\n"
         "} // namespace VantorEmbedded\n")
    return()
endif()

set(VANTOR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(vantor_embed_file target)
    cmake_parse_arguments(ARG "" "FILE;SYMBOL" "" ${ARGN})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_SYMBOL}.cpp)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_FILE} -DOUTPUT=${output} -DSYMBOL=${ARG_SYMBOL}
                               -P ${VANTOR_EMBED_SCRIPT}
                       DEPENDS ${ARG_FILE} ${VANTOR_EMBED_SCRIPT}
                       COMMENT "Embedding ${ARG_FILE}"
                       VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
