# Builds TARGETS (names separated by commas) in the build for this machine HOST_BUILD from the sources SOURCE,
# configuring that build first when it has not been configured yet (as the default preset
# does: an optimised build with the window).
#
#   cmake -DSOURCE=... -DHOST_BUILD=... -DTARGETS=a,b -P HostBuild.cmake
foreach(name SOURCE HOST_BUILD TARGETS)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "HostBuild.cmake: ${name} is not set")
  endif()
endforeach()
# The other build's make has flags of its own: this build's job server is not its.
foreach(variable MAKEFLAGS MFLAGS MAKELEVEL)
  unset(ENV{${variable}})
endforeach()
if(NOT EXISTS "${HOST_BUILD}/CMakeCache.txt")
  message(STATUS "Configuring the build for this machine in ${HOST_BUILD}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${HOST_BUILD} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    OUTPUT_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endif()
string(REPLACE "," ";" targets "${TARGETS}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${HOST_BUILD} --target ${targets}
                COMMAND_ERROR_IS_FATAL ANY)
