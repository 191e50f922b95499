# The expression engine of the output scripts: Duktape, compiled from Debian's source package with the
# interrupt counter and the execution time-out check switched on, which Debian's library lacks, and its
# regular expression executor bounded. Without them an expression that never ends (an endless loop,
# endless tail recursion, a pattern that backtracks over a crafted bill field) would hold the program
# for ever. scripts/install-deps fetches the sources; they are never part of the repository.
set(DORVEX_DUKTAPE_SOURCE_DIR "/usr/local/src/dorvex/duktape" CACHE PATH
  "Folder holding duktape.c, duktape.h and duk_config.h of Debian's Duktape source package")

foreach(f duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${DORVEX_DUKTAPE_SOURCE_DIR}/${f})
    message(FATAL_ERROR "Duktape sources not found in ${DORVEX_DUKTAPE_SOURCE_DIR}: run scripts/install-deps, "
      "or pass -DDORVEX_DUKTAPE_SOURCE_DIR=<folder with duktape.c, duktape.h, duk_config.h>")
  endif()
endforeach()

# Replaces the one occurrence of `text` in the variable `var` (the content of `file`), or stops: a
# source package whose text moved must be looked at, not built without the change. A function, not a
# macro, so that the texts are never read as CMake code.
function(_dorvex_duk_replace var file text replacement)
  string(FIND "${${var}}" "${text}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${DORVEX_DUKTAPE_SOURCE_DIR}/${file} has no text '${text}' to change")
  endif()
  string(REPLACE "${text}" "${replacement}" _changed "${${var}}")
  set(${var} "${_changed}" PARENT_SCOPE)
endfunction()

# duktape.c includes "duk_config.h" from its own folder first, so all three files are laid out together
# in the build tree, the configuration with two options switched on and the executor's bound changed.
set(_duk ${CMAKE_BINARY_DIR}/_deps/duktape)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${DORVEX_DUKTAPE_SOURCE_DIR}/duktape.c ${DORVEX_DUKTAPE_SOURCE_DIR}/duk_config.h)
configure_file(${DORVEX_DUKTAPE_SOURCE_DIR}/duktape.h ${_duk}/duktape.h COPYONLY)

file(READ ${DORVEX_DUKTAPE_SOURCE_DIR}/duk_config.h _duk_config)
set(_duk_hook [=[
/* The output engine decides when an expression has run too long (ExpressionGuard). */
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) dorvex_expression_timed_out(udata)
/* The regular expression executor asks as well, every 65536 steps: a replace, split or match over a
 * text runs one match per position without an instruction in between, so the instruction counter
 * alone would never stop it. */
#define DORVEX_REGEXP_TIMED_OUT(thr, steps) \
	(((steps) & 0xffffUL) == 0 && dorvex_expression_timed_out((thr)->heap->heap_udata))
#if defined(__cplusplus)
extern "C" {
#endif
int dorvex_expression_timed_out(void *udata);
#if defined(__cplusplus)
}
#endif
]=])
_dorvex_duk_replace(_duk_config duk_config.h "#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n")
_dorvex_duk_replace(_duk_config duk_config.h "#undef DUK_USE_EXEC_TIMEOUT_CHECK\n" "${_duk_hook}")
file(WRITE ${_duk}/duk_config.h.new "${_duk_config}")
configure_file(${_duk}/duk_config.h.new ${_duk}/duk_config.h COPYONLY)

# One match may take 10 million steps of the executor (the library allows 1e9, some 15 seconds here;
# 1e7 is a fraction of a second and thousands of times what a pattern over a whole bill needs), and
# between its steps the time-out hook is asked as well.
file(READ ${DORVEX_DUKTAPE_SOURCE_DIR}/duktape.c _duk_source)
_dorvex_duk_replace(_duk_source duktape.c "#define DUK_RE_EXECUTE_STEPS_LIMIT 1000000000L /* 1e9 */"
  "#define DUK_RE_EXECUTE_STEPS_LIMIT 10000000L /* bounded for the output engine */")
_dorvex_duk_replace(_duk_source duktape.c "if (re_ctx->steps_count >= re_ctx->steps_limit) {"
  "if (re_ctx->steps_count >= re_ctx->steps_limit || DORVEX_REGEXP_TIMED_OUT(re_ctx->thr, re_ctx->steps_count)) {")
file(WRITE ${_duk}/duktape.c.new "${_duk_source}")
configure_file(${_duk}/duktape.c.new ${_duk}/duktape.c COPYONLY)
unset(_duk_source)

add_library(dorvex_duktape STATIC ${_duk}/duktape.c)
target_include_directories(dorvex_duktape SYSTEM PUBLIC ${_duk})
target_link_libraries(dorvex_duktape PUBLIC m)
if(DORVEX_SANITIZE OR DORVEX_FUZZ)
  # Third-party code, as uninstrumented as the system library it replaces; our own code stays checked.
  target_compile_options(dorvex_duktape PRIVATE -fno-sanitize=all)
endif()
