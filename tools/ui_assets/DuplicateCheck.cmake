# Runs the archive step on two placeholder members of one name and expects it to fail, then on a placeholder and a
# generated member of one name and expects one member of that name, the generated one.
# A folder of this run's own under the given one: a second test suite on the same build tree may run this at the
# same time.
string(RANDOM LENGTH 16 run)
set(WORK ${WORK}/${run})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/a ${WORK}/b ${WORK}/generated)
file(WRITE ${WORK}/a/Knob.png "first")
file(WRITE ${WORK}/b/Knob.png "second")
file(WRITE ${WORK}/generated/Knob.png "generated")

execute_process(COMMAND ${PYTHON} ${TOOL} ${WORK}/twice.rsc ${WORK}/a/Knob.png ${WORK}/b/Knob.png
                RESULT_VARIABLE twice ERROR_VARIABLE message)
if(twice EQUAL 0 OR EXISTS ${WORK}/twice.rsc)
    message(FATAL_ERROR "an archive with two members named Knob.png was written")
endif()
if(NOT message MATCHES "two members named Knob.png")
    message(FATAL_ERROR "unexpected refusal: ${message}")
endif()

execute_process(COMMAND ${PYTHON} ${TOOL} ${WORK}/replaced.rsc --generated ${WORK}/generated ${WORK}/a/Knob.png
                RESULT_VARIABLE replaced)
if(NOT replaced EQUAL 0)
    message(FATAL_ERROR "a generated member did not replace its placeholder")
endif()
file(ARCHIVE_EXTRACT INPUT ${WORK}/replaced.rsc DESTINATION ${WORK}/out)
file(READ ${WORK}/out/Knob.png content)
if(NOT content STREQUAL "generated")
    message(FATAL_ERROR "the archive holds the placeholder, not the generated member")
endif()

file(REMOVE_RECURSE ${WORK})
