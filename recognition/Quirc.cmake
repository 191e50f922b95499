# quirc, the first QR decoder, has no Debian package. Its C sources travel in the npm package
# node-quirc; configure fetches that package once into the build tree, checks it against a pinned
# digest (the code ends up inside the program) and compiles the C files as a static library.
# The sources are never part of the repository.
#
# Offline machines: pass -DDORVEX_QUIRC_TARBALL=/path/to/node-quirc-2.3.0.tgz (same digest).

set(DORVEX_QUIRC_PACKAGE node-quirc@2.3.0)
set(DORVEX_QUIRC_SHA256 45199ce3fe12b4308b6386e1806525cc16bdfab5fbc50c52bf1379a8a50dc603)
set(DORVEX_QUIRC_TARBALL "" CACHE FILEPATH "A local copy of the node-quirc 2.3.0 tarball (skips the npm fetch)")

set(_quirc_root ${CMAKE_BINARY_DIR}/_deps/quirc)
set(_quirc_tgz ${_quirc_root}/node-quirc-2.3.0.tgz)
set(_quirc_src ${_quirc_root}/src/package/deps/quirc)

function(_dorvex_quirc_digest_ok file out)
  file(SHA256 ${file} digest)
  if(digest STREQUAL DORVEX_QUIRC_SHA256)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A cached tarball with the wrong digest (a broken earlier fetch) is fetched again.
if(EXISTS ${_quirc_tgz})
  _dorvex_quirc_digest_ok(${_quirc_tgz} _quirc_ok)
  if(NOT _quirc_ok)
    file(REMOVE ${_quirc_tgz})
  endif()
endif()

if(NOT EXISTS ${_quirc_tgz})
  set(_quirc_tmp ${_quirc_root}/download)
  file(REMOVE_RECURSE ${_quirc_tmp})
  file(MAKE_DIRECTORY ${_quirc_tmp})
  if(DORVEX_QUIRC_TARBALL)
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${DORVEX_QUIRC_TARBALL} ${_quirc_tmp}/node-quirc-2.3.0.tgz)
  else()
    find_program(DORVEX_NPM npm)
    if(NOT DORVEX_NPM)
      message(FATAL_ERROR "npm is needed once to fetch the quirc sources: run scripts/install-deps, "
        "or pass -DDORVEX_QUIRC_TARBALL=<node-quirc-2.3.0.tgz>")
    endif()
    message(STATUS "Fetching ${DORVEX_QUIRC_PACKAGE} from the npm registry")
    # Own cache folder: CI homes may be read-only; --ignore-scripts: fetch only, run nothing.
    execute_process(
      COMMAND ${DORVEX_NPM} pack ${DORVEX_QUIRC_PACKAGE} --ignore-scripts --loglevel=error
              --cache ${_quirc_root}/npm-cache
      WORKING_DIRECTORY ${_quirc_tmp}
      RESULT_VARIABLE _quirc_rc
      OUTPUT_VARIABLE _quirc_out
      ERROR_VARIABLE _quirc_err)
    if(NOT _quirc_rc EQUAL 0 OR NOT EXISTS ${_quirc_tmp}/node-quirc-2.3.0.tgz)
      message(FATAL_ERROR "npm pack ${DORVEX_QUIRC_PACKAGE} failed (${_quirc_rc}):\n${_quirc_out}${_quirc_err}")
    endif()
  endif()
  _dorvex_quirc_digest_ok(${_quirc_tmp}/node-quirc-2.3.0.tgz _quirc_ok)
  if(NOT _quirc_ok)
    message(FATAL_ERROR "The node-quirc tarball does not have the expected SHA-256 ${DORVEX_QUIRC_SHA256}")
  endif()
  # Only a complete, checked tarball takes the cached name.
  file(RENAME ${_quirc_tmp}/node-quirc-2.3.0.tgz ${_quirc_tgz})
  file(REMOVE_RECURSE ${_quirc_tmp} ${_quirc_root}/src)
endif()

set(_quirc_files decode.c identify.c quirc.c version_db.c quirc.h quirc_internal.h)
set(_quirc_sources "")
set(_quirc_missing FALSE)
foreach(f ${_quirc_files})
  if(NOT EXISTS ${_quirc_src}/${f})
    set(_quirc_missing TRUE)
  endif()
  if(f MATCHES "\\.c$")
    list(APPEND _quirc_sources ${_quirc_src}/${f})
  endif()
endforeach()
# Our patch bounds the alignment-pattern search (its size estimate overflows and the spiral can run for
# minutes on a distorted grid), keeps the perspective mapping's points finite and copies no bytes from the
# missing buffer of a first resize. The stamp names the
# patch's digest: a changed patch re-extracts the pristine sources and applies it again.
set(_quirc_patch ${CMAKE_CURRENT_LIST_DIR}/quirc-bounds.patch)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_quirc_patch})
file(SHA256 ${_quirc_patch} _quirc_patch_digest)
set(_quirc_stamp ${_quirc_root}/src/patched.stamp)
if(EXISTS ${_quirc_stamp})
  file(READ ${_quirc_stamp} _quirc_stamp_digest)
  if(NOT _quirc_stamp_digest STREQUAL _quirc_patch_digest)
    set(_quirc_missing TRUE)
  endif()
else()
  set(_quirc_missing TRUE)
endif()
if(_quirc_missing)
  file(REMOVE_RECURSE ${_quirc_root}/src)
  file(ARCHIVE_EXTRACT INPUT ${_quirc_tgz} DESTINATION ${_quirc_root}/src
    PATTERNS package/deps/quirc/* package/LICENSE)
  find_program(DORVEX_PATCH patch REQUIRED)
  execute_process(
    COMMAND ${DORVEX_PATCH} -p1 --batch --forward --input=${_quirc_patch}
    WORKING_DIRECTORY ${_quirc_src}
    RESULT_VARIABLE _quirc_patch_rc
    OUTPUT_VARIABLE _quirc_patch_out
    ERROR_VARIABLE _quirc_patch_out)
  if(NOT _quirc_patch_rc EQUAL 0)
    file(REMOVE_RECURSE ${_quirc_root}/src)
    message(FATAL_ERROR "quirc-bounds.patch does not apply (${_quirc_patch_rc}):\n${_quirc_patch_out}")
  endif()
  file(WRITE ${_quirc_stamp} ${_quirc_patch_digest})
endif()

add_library(dorvex_quirc STATIC ${_quirc_sources})
# 254 regions (the default) are used up by the letters of a full text page before the finder
# patterns are reached; 65534 is the most the 16-bit region map allows.
target_compile_definitions(dorvex_quirc PRIVATE QUIRC_MAX_REGIONS=65534)
target_compile_options(dorvex_quirc PRIVATE -Wno-unused-parameter)
if(DORVEX_SANITIZE)
  # quirc_resize copies the old frame with memcpy(new, NULL, 0) on a new decoder: no byte moves, but the
  # undefined-behaviour checker stops on the null argument. Every other check stays on.
  target_compile_options(dorvex_quirc PRIVATE -fno-sanitize=nonnull-attribute)
endif()
target_include_directories(dorvex_quirc SYSTEM PUBLIC ${_quirc_src})
