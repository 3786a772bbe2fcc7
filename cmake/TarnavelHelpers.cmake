# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
macro(tarnavel_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# tarnavel_use_backend(PROGRAM sdl|headless)
# The platform backend a program runs on: sdl for the real machine, headless for tests and
# offscreen tools. Every library the program links that calls the platform gets this backend.
function(tarnavel_use_backend target backend)
  if(NOT backend MATCHES "^(sdl|headless)$")
    message(FATAL_ERROR "tarnavel_use_backend(${target} ${backend}): the backend is sdl or headless")
  endif()
  set_target_properties(${target} PROPERTIES TARNAVEL_BACKEND ${backend})
  target_link_libraries(${target} PRIVATE tarnavel_platform_${backend})
endfunction()

# tarnavel_add_test(NAME SOURCES a.cpp ... LIBS lib ... LABELS unit|render|e2e|threads ...
#                   [BACKEND sdl|headless] [TIMEOUT seconds])
# A GoogleTest executable registered with CTest, on the headless backend unless told otherwise.
# Label "unit" tests also run under AddressSanitizer+UBSan in `make test`; "threads" ones under
# ThreadSanitizer.
function(tarnavel_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;BACKEND" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_BACKEND)
    set(T_BACKEND headless)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main Threads::Threads)
  tarnavel_use_backend(${name} ${T_BACKEND})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  # End-to-end tests each start an X server and drive real windows; run one at a time so they
  # neither race for a display number nor starve each other of the two cores.
  if("e2e" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_server)
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()
