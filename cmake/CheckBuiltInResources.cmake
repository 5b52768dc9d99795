# Checks that a deliverable's built-in resources folder holds what the build wrote: every resource archive and every
# built-in cabinet, byte for byte.
#   cmake -DSOURCE=<built-in resources folder> -DSHIPPED=<the deliverable's folder> -P CheckBuiltInResources.cmake
file(GLOB_RECURSE expected RELATIVE "${SOURCE}" "${SOURCE}/*.rsc" "${SOURCE}/Cabinet/*.zvc")
list(LENGTH expected count)
if(count EQUAL 0)
    message(FATAL_ERROR "no built-in resources in ${SOURCE}")
endif()
foreach(name IN LISTS expected)
    if(NOT EXISTS "${SHIPPED}/${name}")
        message(FATAL_ERROR "${SHIPPED} lacks ${name}")
    endif()
    file(SHA256 "${SOURCE}/${name}" want)
    file(SHA256 "${SHIPPED}/${name}" have)
    if(NOT want STREQUAL have)
        message(FATAL_ERROR "${SHIPPED}/${name} differs from ${SOURCE}/${name}")
    endif()
endforeach()
message(STATUS "${count} built-in resources shipped in ${SHIPPED}")
