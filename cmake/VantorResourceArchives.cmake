# Resource archives: one zip file "<model name>.rsc" per model whose processor is complete, and the shared archive
# "Commons". A model counts as installed only when its archive lies in the product's Resources folder, so only
# finished models are offered.

set(VANTOR_PYTHON /usr/bin/python3)
set(VANTOR_RESOURCE_ARCHIVE_TOOL ${PROJECT_SOURCE_DIR}/tools/resources/make_resource_archive.py)

# vantor_add_resource_archives(<target> OUTPUT_DIR <folder> [MODELS names...] [COMMONS] [GENERATOR <target>])
#   A target (built by default) that writes <folder>/<name>.rsc for every model display name given, and
#   <folder>/Commons.rsc with COMMONS. With GENERATOR (the art generator's executable target) each archive holds the
#   PNGs the generator writes for its name; without it the archives hold no members.
function(vantor_add_resource_archives target)
    cmake_parse_arguments(ARG "COMMONS" "OUTPUT_DIR;GENERATOR" "MODELS" ${ARGN})
    file(MAKE_DIRECTORY ${ARG_OUTPUT_DIR})
    set(names ${ARG_MODELS})
    if(ARG_COMMONS)
        list(APPEND names "Commons")
    endif()
    set(archives)
    foreach(name IN LISTS names)
        set(archive "${ARG_OUTPUT_DIR}/${name}.rsc")
        if(ARG_GENERATOR)
            set(staging "${CMAKE_CURRENT_BINARY_DIR}/${target}_art/${name}")
            add_custom_command(OUTPUT "${archive}"
                               COMMAND ${CMAKE_COMMAND} -E rm -rf "${staging}"
                               COMMAND ${ARG_GENERATOR} --archive "${name}" "${staging}"
                               COMMAND ${VANTOR_PYTHON} ${VANTOR_RESOURCE_ARCHIVE_TOOL} "${archive}"
                                       --generated "${staging}"
                               DEPENDS ${VANTOR_RESOURCE_ARCHIVE_TOOL} ${ARG_GENERATOR}
                               COMMENT "Resource archive ${name}.rsc"
                               VERBATIM)
        else()
            add_custom_command(OUTPUT "${archive}"
                               COMMAND ${VANTOR_PYTHON} ${VANTOR_RESOURCE_ARCHIVE_TOOL} "${archive}"
                               DEPENDS ${VANTOR_RESOURCE_ARCHIVE_TOOL}
                               COMMENT "Resource archive ${name}.rsc"
                               VERBATIM)
        endif()
        list(APPEND archives "${archive}")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${archives})
endfunction()
