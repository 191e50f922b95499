# The expression engine of the output scripts: Duktape, compiled from Debian's source package with the
# interrupt counter and the execution time-out check switched on, which Debian's library lacks. Without
# them an expression that never ends (an endless loop, endless tail recursion) would hold the program
# for ever. scripts/install-deps fetches the sources; they are never part of the repository.
set(DORVEX_DUKTAPE_SOURCE_DIR "/usr/local/src/dorvex/duktape" CACHE PATH
  "Folder holding duktape.c, duktape.h and duk_config.h of Debian's Duktape source package")

foreach(f duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${DORVEX_DUKTAPE_SOURCE_DIR}/${f})
    message(FATAL_ERROR "Duktape sources not found in ${DORVEX_DUKTAPE_SOURCE_DIR}: run scripts/install-deps, "
      "or pass -DDORVEX_DUKTAPE_SOURCE_DIR=<folder with duktape.c, duktape.h, duk_config.h>")
  endif()
endforeach()

# duktape.c includes "duk_config.h" from its own folder first, so all three files are laid out together
# in the build tree, the configuration with the two options changed.
set(_duk ${CMAKE_BINARY_DIR}/_deps/duktape)
configure_file(${DORVEX_DUKTAPE_SOURCE_DIR}/duktape.c ${_duk}/duktape.c COPYONLY)
configure_file(${DORVEX_DUKTAPE_SOURCE_DIR}/duktape.h ${_duk}/duktape.h COPYONLY)
file(READ ${DORVEX_DUKTAPE_SOURCE_DIR}/duk_config.h _duk_config)
set(_duk_hook [=[
/* The output engine decides when an expression has run too long (ExpressionGuard). */
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) dorvex_expression_timed_out(udata)
#if defined(__cplusplus)
extern "C" {
#endif
int dorvex_expression_timed_out(void *udata);
#if defined(__cplusplus)
}
#endif
]=])
macro(_dorvex_duk_switch_on option replacement)
  string(FIND "${_duk_config}" "#undef ${option}\n" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${DORVEX_DUKTAPE_SOURCE_DIR}/duk_config.h has no line '#undef ${option}' to switch on")
  endif()
  string(REPLACE "#undef ${option}\n" "${replacement}" _duk_config "${_duk_config}")
endmacro()
_dorvex_duk_switch_on(DUK_USE_INTERRUPT_COUNTER "#define DUK_USE_INTERRUPT_COUNTER\n")
_dorvex_duk_switch_on(DUK_USE_EXEC_TIMEOUT_CHECK "${_duk_hook}")
file(WRITE ${_duk}/duk_config.h.new "${_duk_config}")
configure_file(${_duk}/duk_config.h.new ${_duk}/duk_config.h COPYONLY)

add_library(dorvex_duktape STATIC ${_duk}/duktape.c)
target_include_directories(dorvex_duktape SYSTEM PUBLIC ${_duk})
target_link_libraries(dorvex_duktape PUBLIC m)
if(DORVEX_SANITIZE OR DORVEX_FUZZ)
  # Third-party code, as uninstrumented as the system library it replaces; our own code stays checked.
  target_compile_options(dorvex_duktape PRIVATE -fno-sanitize=all)
endif()
