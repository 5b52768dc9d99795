# The layering rules of the libraries, checked at configure time, at every build and by a test:
#
#   - no file of the product (product/ and product/chain/, their tests aside) includes a ui/ header: the product is
#     handed its panels, editor and look-and-feel by the assembly layer (assembly/);
#   - no file of the services (services/, their tests included) includes a ui/ header: the service windows live in
#     ui/exchange/ and are handed to the service managers by the assembly layer;
#   - the link graph of the project's libraries has no cycle;
#   - vantor_product, vantor_product_chain and the vantor_services_* libraries reach no vantor_ui_* library through
#     it.
#
# Included from the top-level CMakeLists.txt, vantor_write_link_graph() writes the graph of the configured targets
# to a file and vantor_check_layers() fails the configuration on a broken rule. Run as a script,
#   cmake -DVANTOR_SOURCE=<repository> -DVANTOR_LINK_GRAPH=<graph file> -P VantorLayers.cmake
# it checks the same rules on that tree and graph and fails (exit code 1) on a broken one.

cmake_policy(VERSION 3.22)

# The "file: text" of every include of a ui/ header in the sources below `root`/`folder`, those in tests/ folders
# skipped when `skip_tests` is set.
function(vantor_find_ui_includes out root folder skip_tests)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    set(found)
    foreach(file IN LISTS files)
        if(skip_tests AND file MATCHES "(^|/)tests/")
            continue()
        endif()
        file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]ui/")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            list(APPEND found "${file}: ${line}")
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# From `edges` ("from>to" items), the nodes that `start` reaches, itself excluded unless it lies on a cycle.
function(vantor_reached_from out start edges)
    set(reached)
    set(pending ${start})
    while(pending)
        list(POP_FRONT pending node)
        foreach(edge IN LISTS edges)
            if(edge MATCHES "^${node}>(.+)$")
                set(next ${CMAKE_MATCH_1})
                if(NOT next IN_LIST reached)
                    list(APPEND reached ${next})
                    list(APPEND pending ${next})
                endif()
            endif()
        endforeach()
    endwhile()
    set(${out} "${reached}" PARENT_SCOPE)
endfunction()

# The problems of one link graph: every library that reaches itself, and every ui library that a product or services
# library reaches.
function(vantor_find_link_problems out edges)
    set(nodes)
    foreach(edge IN LISTS edges)
        string(REPLACE ">" ";" pair "${edge}")
        list(APPEND nodes ${pair})
    endforeach()
    list(REMOVE_DUPLICATES nodes)
    set(problems)
    foreach(node IN LISTS nodes)
        vantor_reached_from(reached ${node} "${edges}")
        if(node IN_LIST reached)
            list(APPEND problems "link cycle through ${node}")
        endif()
        if(node STREQUAL "vantor_product" OR node STREQUAL "vantor_product_chain" OR node MATCHES "^vantor_services_")
            foreach(target IN LISTS reached)
                if(target MATCHES "^vantor_ui")
                    list(APPEND problems "${node} links ${target}")
                endif()
            endforeach()
        endif()
    endforeach()
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Every configured target of `dir` and its subdirectories.
function(vantor_collect_targets out dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        vantor_collect_targets(more ${sub})
        list(APPEND targets ${more})
    endforeach()
    set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Writes the project's library link graph ("from>to" lines, libraries named vantor_* only) to `file`.
function(vantor_write_link_graph file)
    vantor_collect_targets(targets ${PROJECT_SOURCE_DIR})
    set(edges)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT target MATCHES "^vantor_" OR NOT type MATCHES "_LIBRARY$")
            continue()
        endif()
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links interface)
            if(link MATCHES "^vantor_" AND TARGET ${link} AND NOT link STREQUAL target)
                list(APPEND edges "${target}>${link}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES edges)
    list(JOIN edges "\n" text)
    file(WRITE ${file} "${text}\n")
endfunction()

# The broken rules of the tree at `root` with the graph in `graph_file`, one text each.
function(vantor_layer_problems out root graph_file)
    set(problems)
    vantor_find_ui_includes(includes ${root} product TRUE)
    foreach(include IN LISTS includes)
        list(APPEND problems "product includes a ui header: ${include}")
    endforeach()
    vantor_find_ui_includes(includes ${root} services FALSE)
    foreach(include IN LISTS includes)
        list(APPEND problems "services include a ui header: ${include}")
    endforeach()
    file(STRINGS ${graph_file} edges)
    vantor_find_link_problems(links "${edges}")
    list(APPEND problems ${links})
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Configure time: writes the graph beside the build and fails on a broken rule.
function(vantor_check_layers)
    set(graph ${PROJECT_BINARY_DIR}/vantor_link_graph.txt)
    vantor_write_link_graph(${graph})
    vantor_layer_problems(problems ${PROJECT_SOURCE_DIR} ${graph})
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Library layering broken:\n  ${text}")
    endif()
    # Every build checks the includes again, as a new include needs no new configuration.
    add_custom_target(vantor_layer_check ALL
                      COMMAND ${CMAKE_COMMAND} -DVANTOR_SOURCE=${PROJECT_SOURCE_DIR} -DVANTOR_LINK_GRAPH=${graph}
                              -P ${PROJECT_SOURCE_DIR}/cmake/VantorLayers.cmake
                      COMMENT "Checking the library layering" VERBATIM)
    # The check itself: it passes on this tree and fails on scratch copies with a rule broken.
    add_test(NAME product.LayeringCheckRefusesUiIncludesAndLinkCycles
             COMMAND ${CMAKE_COMMAND} -DVANTOR_SOURCE=${PROJECT_SOURCE_DIR} -DVANTOR_LINK_GRAPH=${graph}
                     -DSCRATCH=${PROJECT_BINARY_DIR}/layering_scratch -P ${PROJECT_SOURCE_DIR}/cmake/VantorLayersTest.cmake)
    set_tests_properties(product.LayeringCheckRefusesUiIncludesAndLinkCycles PROPERTIES LABELS product)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT VANTOR_SOURCE OR NOT VANTOR_LINK_GRAPH)
        message(FATAL_ERROR "usage: cmake -DVANTOR_SOURCE=<repository> -DVANTOR_LINK_GRAPH=<file> -P VantorLayers.cmake")
    endif()
    vantor_layer_problems(problems ${VANTOR_SOURCE} ${VANTOR_LINK_GRAPH})
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Library layering broken:\n  ${text}")
    endif()
endif()
