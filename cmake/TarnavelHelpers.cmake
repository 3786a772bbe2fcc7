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

# tarnavel_use_backend(PROGRAM sdl|headless|win32)
# The platform backend a program runs on: sdl for the real machine on Linux, win32 for Windows
# (the Windows build), headless for tests and offscreen tools. Every library the program links
# that calls the platform gets this backend.
function(tarnavel_use_backend target backend)
  if(NOT backend MATCHES "^(sdl|headless|win32)$")
    message(FATAL_ERROR
      "tarnavel_use_backend(${target} ${backend}): the backend is sdl, headless or win32")
  endif()
  set_target_properties(${target} PROPERTIES TARNAVEL_BACKEND ${backend})
  target_link_libraries(${target} PRIVATE tarnavel_platform_${backend})
endfunction()

# tarnavel_add_test(NAME SOURCES a.cpp ... LIBS lib ... LABELS unit|render|e2e|threads|peer ...
#                   [BACKEND sdl|headless] [TIMEOUT seconds])
# A GoogleTest executable registered with CTest, on the headless backend unless told otherwise
# (on Windows, the Win32 one).
# Every test runs in the plain run of `make test`. Label "unit" tests also run under
# AddressSanitizer+UBSan; "threads" ones under ThreadSanitizer; "peer" ones (our readers against
# other programs' readers) only in the plain run.
function(tarnavel_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;BACKEND" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_BACKEND AND WIN32)
    set(T_BACKEND win32)  # the Windows build has only the real backend
  elseif(NOT T_BACKEND)
    set(T_BACKEND headless)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main Threads::Threads)
  tarnavel_use_backend(${name} ${T_BACKEND})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  # The game's log goes to a state folder of the build's, never the real home's (a test that
  # looks at the log gives its own game runs a scratch one).
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state")
  # End-to-end tests each start an X server and drive real windows; run one at a time so they
  # neither race for a display number nor starve each other of the two cores.
  if("e2e" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_server)
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# tarnavel_corpus_folder(VAR bmp) sets VAR to TARNAVEL_CORPORA's subfolder "bmp" when that
# folder exists, and to "" otherwise.
function(tarnavel_corpus_folder var sub)
  if(TARNAVEL_CORPORA AND IS_DIRECTORY "${TARNAVEL_CORPORA}/${sub}")
    set(${var} "${TARNAVEL_CORPORA}/${sub}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

# tarnavel_use_corpus(target MACRO sub [TESTS pattern]) hands a test the corpus folder
# TARNAVEL_CORPORA/sub (or "" when TARNAVEL_CORPORA is empty) as the string macro MACRO, and the
# default folder as TARNAVEL_CORPORA_DEFAULT, for SKIP_WITHOUT_CORPUS in tests/support/corpora.h.
# The folder is looked for when the test runs. The GoogleTest cases matching `pattern` (all of them when it is absent) read
# the corpus; CTest shows them as skipped when they skip. With a pattern they run as a CTest entry
# of their own, <target>_corpus, so that the target's other cases still show as passed.
function(tarnavel_use_corpus target macro sub)
  cmake_parse_arguments(C "" "TESTS" "" ${ARGN})
  if(TARNAVEL_CORPORA)
    set(_folder "${TARNAVEL_CORPORA}/${sub}")
  else()
    set(_folder "")
  endif()
  target_compile_definitions(${target} PRIVATE ${macro}="${_folder}"
    TARNAVEL_CORPORA_DEFAULT="${TARNAVEL_CORPORA_DEFAULT}")
  set(_skipped "\\[  SKIPPED \\]")
  if(C_TESTS)
    get_test_property(${target} LABELS _labels)
    add_test(NAME ${target}_corpus COMMAND ${target} --gtest_filter=${C_TESTS}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}_corpus PROPERTIES LABELS "${_labels}"
      SKIP_REGULAR_EXPRESSION "${_skipped}")
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "GTEST_FILTER=-${C_TESTS}")
  else()
    set_tests_properties(${target} PROPERTIES SKIP_REGULAR_EXPRESSION "${_skipped}")
  endif()
endfunction()
