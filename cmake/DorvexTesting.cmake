# dorvex_add_test(<name> SOURCES ... [LIBS ...] [DISPLAY | OWN_DISPLAY] [LABELS ...] [TIMEOUT <seconds>])
# One GoogleTest executable, run by ctest as one test. Tests run on the offscreen Qt platform unless
# they say DISPLAY: those need the X server that scripts/test starts, and are skipped without one.
# OWN_DISPLAY tests get a bare X server of their own (tests/support/own-xserver), with no window
# manager on it, and may run beside every other test.
# Every test has a time limit, so that one that hangs fails the run with its name instead of holding it:
# DORVEX_TEST_TIMEOUT seconds unless it gives its own. scripts/test gives the same limit to every other test.
find_package(GTest REQUIRED)

# Ten minutes: half again the longest test in the sanitizer build, and short enough that a hang in its last
# test still fails the whole run well within the half hour CI gives it. The longest tests name their own.
set(DORVEX_TEST_TIMEOUT 600)

function(dorvex_add_test name)
  cmake_parse_arguments(T "DISPLAY;OWN_DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${DORVEX_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DORVEX_TEST_BIN})
  target_link_libraries(${name} PRIVATE dorvex_test_main ${T_LIBS})
  if(T_OWN_DISPLAY)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/own-xserver $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "display;${T_LABELS}" SKIP_RETURN_CODE 77)
  elseif(T_DISPLAY)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "display;${T_LABELS}" SKIP_RETURN_CODE 77 RESOURCE_LOCK display)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
