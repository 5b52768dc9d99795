# The test of the layering check (VantorLayers.cmake), run as
#   cmake -DVANTOR_SOURCE=<repository> -DVANTOR_LINK_GRAPH=<graph file> -DSCRATCH=<folder> -P VantorLayersTest.cmake
# The real tree and graph must pass; scratch copies of the product and of the services with one ui/ include added,
# and copies of the graph with a cycle or a ui library below the product or the services, must each fail with their
# own message.

cmake_policy(VERSION 3.22)
set(check ${CMAKE_CURRENT_LIST_DIR}/VantorLayers.cmake)
set(failures 0)

# Runs the check on `source` and `graph`; `expected` is empty for a pass, else a text the failure must contain.
function(expect_check name source graph expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -DVANTOR_SOURCE=${source} -DVANTOR_LINK_GRAPH=${graph} -P ${check}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(ok TRUE)
    if(expected STREQUAL "")
        if(NOT rc EQUAL 0)
            set(ok FALSE)
        endif()
    else()
        string(FIND "${err}" "${expected}" at)
        if(rc EQUAL 0 OR at EQUAL -1)
            set(ok FALSE)
        endif()
    endif()
    if(ok)
        message(STATUS "${name}: as expected")
    else()
        message(SEND_ERROR "${name}: exit code ${rc}, expected ${expected}\n${out}${err}")
    endif()
endfunction()

# A folder of this run's own under the given one: a second test suite on the same build tree may run this at the
# same time.
string(RANDOM LENGTH 16 run)
set(SCRATCH ${SCRATCH}/${run})
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/tree)

expect_check("the tree as it is" ${VANTOR_SOURCE} ${VANTOR_LINK_GRAPH} "")

# A scratch copy of the product with one ui/ include; the same include in a test is allowed.
file(COPY ${VANTOR_SOURCE}/product DESTINATION ${SCRATCH}/tree)
expect_check("the scratch copy unchanged" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH} "")
file(APPEND ${SCRATCH}/tree/product/tests/SlotTest.cpp "\n#include \"ui/toolkit/ZelvikLookAndFeel.h\"\n")
expect_check("a ui include in a product test" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH} "")
file(READ ${SCRATCH}/tree/product/ZelvikController.cpp text)
file(WRITE ${SCRATCH}/tree/product/ZelvikController.cpp "#include \"ui/toolkit/ZelvikModuleEditor.h\"\n${text}")
expect_check("a ui include in the product" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH}
             "product includes a ui header: product/ZelvikController.cpp")
file(WRITE ${SCRATCH}/tree/product/chain/Probe.h "#  include <ui/editor/ZelvikAudioApplicationEditor.h>\n")
expect_check("a ui include in the chain" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH} "product/chain/Probe.h")

# A scratch copy of the services with one ui/ include, in a library or in a test.
file(REMOVE_RECURSE ${SCRATCH}/tree)
file(MAKE_DIRECTORY ${SCRATCH}/tree)
file(COPY ${VANTOR_SOURCE}/services DESTINATION ${SCRATCH}/tree)
expect_check("the services copy unchanged" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH} "")
file(READ ${SCRATCH}/tree/services/exchange/juce/MirrexManager.cpp text)
file(WRITE ${SCRATCH}/tree/services/exchange/juce/MirrexManager.cpp "#include \"ui/exchange/RegisterWindow.h\"\n${text}")
expect_check("a ui include in the services" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH}
             "services include a ui header: services/exchange/juce/MirrexManager.cpp")
file(WRITE ${SCRATCH}/tree/services/exchange/juce/MirrexManager.cpp "${text}")
file(APPEND ${SCRATCH}/tree/services/local/tests/Probe.cpp "\n  #  include <ui/toolkit/ZelvikLookAndFeel.h>\n")
expect_check("a ui include in a services test" ${SCRATCH}/tree ${VANTOR_LINK_GRAPH}
             "services include a ui header: services/local/tests/Probe.cpp")

# The graph with one more edge: a cycle, and a ui library linked below the product or the services.
file(READ ${VANTOR_LINK_GRAPH} graph)
file(WRITE ${SCRATCH}/cycle.txt "${graph}vantor_core>vantor_product_chain\n")
expect_check("a link cycle" ${VANTOR_SOURCE} ${SCRATCH}/cycle.txt "link cycle through vantor_core")
file(WRITE ${SCRATCH}/ui.txt "${graph}vantor_product_chain>vantor_ui_style\n")
expect_check("a ui library below the product" ${VANTOR_SOURCE} ${SCRATCH}/ui.txt
             "vantor_product_chain links vantor_ui_style")
file(WRITE ${SCRATCH}/services-ui.txt "${graph}vantor_services_exchange_juce>vantor_ui_exchange\n")
expect_check("a ui library below the services" ${VANTOR_SOURCE} ${SCRATCH}/services-ui.txt
             "vantor_services_exchange_juce links vantor_ui_exchange")
# The graph must be the configured one, not an empty file that passes anything.
string(FIND "${graph}" "vantor_product_chain>vantor_cabinet" at)
if(at EQUAL -1)
    message(SEND_ERROR "the link graph lacks vantor_product_chain>vantor_cabinet:\n${graph}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
