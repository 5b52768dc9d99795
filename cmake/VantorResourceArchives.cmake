# Resource archives: one zip file "<model name>.rsc" per model whose processor is complete. A model counts as
# installed only when its archive lies in the product's Resources folder, so only finished models are offered.

set(VANTOR_PYTHON /usr/bin/python3)
set(VANTOR_RESOURCE_ARCHIVE_TOOL ${PROJECT_SOURCE_DIR}/tools/resources/make_resource_archive.py)

# vantor_add_resource_archives(<target> OUTPUT_DIR <folder> [MODELS names...])
#   A target (built by default) that writes <folder>/<name>.rsc for every model display name given. The archives
#   hold no members yet.
function(vantor_add_resource_archives target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "MODELS" ${ARGN})
    file(MAKE_DIRECTORY ${ARG_OUTPUT_DIR})
    set(archives)
    foreach(model IN LISTS ARG_MODELS)
        set(archive "${ARG_OUTPUT_DIR}/${model}.rsc")
        add_custom_command(OUTPUT "${archive}"
                           COMMAND ${VANTOR_PYTHON} ${VANTOR_RESOURCE_ARCHIVE_TOOL} "${archive}"
                           DEPENDS ${VANTOR_RESOURCE_ARCHIVE_TOOL}
                           COMMENT "Resource archive ${model}.rsc"
                           VERBATIM)
        list(APPEND archives "${archive}")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${archives})
endfunction()
