# Resource archives: one zip file "<model name>.rsc" per model whose processor is complete, and the shared archive
# "Commons". A model counts as installed only when its archive lies in the product's Resources folder, so only
# finished models are offered.

set(VANTOR_PYTHON /usr/bin/python3)
set(VANTOR_RESOURCE_ARCHIVE_TOOL ${PROJECT_SOURCE_DIR}/tools/resources/make_resource_archive.py)

# The pictures every archive of its kind holds: a one-colour placeholder PNG stands in for each that the art generator
# does not draw (yet).
set(VANTOR_MODEL_ARCHIVE_PLACEHOLDERS Selector.png ButtonFootswitch.png IndicatorPower.png)
set(VANTOR_COMMONS_ARCHIVE_PLACEHOLDERS IconPrev.png IconNext.png)

# vantor_add_resource_archives(<target> OUTPUT_DIR <folder> [MODELS names...] [COMMONS] [GENERATOR <target>])
#   A target (built by default) that writes <folder>/<name>.rsc for every model display name given, and
#   <folder>/Commons.rsc with COMMONS. With GENERATOR (the art generator's executable target) each archive holds the
#   PNGs the generator writes for its name, and the generator's record of the captions it drew goes beside the
#   staging folder as <target>_art/<name>.captions.tsv; every archive holds its kind's placeholders where nothing else
#   does.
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
        set(placeholders)
        if(name STREQUAL "Commons" AND ARG_COMMONS)
            set(kind_placeholders ${VANTOR_COMMONS_ARCHIVE_PLACEHOLDERS})
        else()
            set(kind_placeholders ${VANTOR_MODEL_ARCHIVE_PLACEHOLDERS})
        endif()
        foreach(placeholder IN LISTS kind_placeholders)
            list(APPEND placeholders --placeholder ${placeholder})
        endforeach()
        if(ARG_GENERATOR)
            set(staging "${CMAKE_CURRENT_BINARY_DIR}/${target}_art/${name}")
            add_custom_command(OUTPUT "${archive}" "${staging}.captions.tsv"
                               COMMAND ${CMAKE_COMMAND} -E rm -rf "${staging}"
                               COMMAND ${ARG_GENERATOR} --archive "${name}" "${staging}"
                                       "${staging}.captions.tsv"
                               COMMAND ${VANTOR_PYTHON} ${VANTOR_RESOURCE_ARCHIVE_TOOL} "${archive}"
                                       --generated "${staging}" ${placeholders}
                               DEPENDS ${VANTOR_RESOURCE_ARCHIVE_TOOL} ${ARG_GENERATOR}
                               COMMENT "Resource archive ${name}.rsc"
                               VERBATIM)
        else()
            add_custom_command(OUTPUT "${archive}"
                               COMMAND ${VANTOR_PYTHON} ${VANTOR_RESOURCE_ARCHIVE_TOOL} "${archive}" ${placeholders}
                               DEPENDS ${VANTOR_RESOURCE_ARCHIVE_TOOL}
                               COMMENT "Resource archive ${name}.rsc"
                               VERBATIM)
        endif()
        list(APPEND archives "${archive}")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${archives})
endfunction()

# vantor_ship_builtin_resources(<deliverable target> <folder>)
#   A target <deliverable>_builtin_resources (built by default, after the deliverable) that copies the built-in
#   resources folder (the finished models' archives, "Commons" and the built-in cabinets in "Cabinet") to <folder>,
#   which the deliverable finds beside its own binary. It runs on every build, so the folder follows the archives even
#   when the binary is not linked again.
function(vantor_ship_builtin_resources target folder)
    add_custom_target(${target}_builtin_resources ALL
                      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
                      COMMAND ${CMAKE_COMMAND} -E copy_directory "${VANTOR_BUILTIN_RESOURCES_DIR}" "${folder}"
                      COMMENT "Built-in resources of ${target}"
                      VERBATIM)
    add_dependencies(${target}_builtin_resources ${target} vantor_resource_archives vantor_builtin_cabinets)
endfunction()
