# zbar, the third QR decoder, compiled from Debian's source package with its QR text step replaced by
# our own (ZbarQrText.c): Debian's step guesses a character set and converts the payload, and joins the
# codes of a structured-append group, where the reader needs each code's bytes exactly as they are.
# Only the image scanner, the QR decoder and what they need are built. scripts/install-deps fetches the
# sources; they are never part of the repository.
set(DORVEX_ZBAR_SOURCE_DIR "/usr/local/src/dorvex/zbar" CACHE PATH
  "Folder holding zbar/ and include/ of Debian's zbar source package")

set(_zbar ${DORVEX_ZBAR_SOURCE_DIR}/zbar)
set(_zbar_sources
  # The image scanner: images, symbols, the linear scanner and the decoder that feeds the QR finder.
  config.c error.c image.c img_scanner.c refcnt.c scanner.c symbol.c decoder.c
  # The QR decoder, without its text step (qrdectxt.c).
  decoder/qr_finder.c qrcode/qrdec.c qrcode/rs.c qrcode/isaac.c qrcode/bch15_5.c qrcode/binarize.c
  qrcode/util.c)
set(_zbar_files ${DORVEX_ZBAR_SOURCE_DIR}/include/zbar.h)
foreach(f ${_zbar_sources})
  list(APPEND _zbar_files ${_zbar}/${f})
endforeach()
foreach(f ${_zbar_files})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "zbar sources not found in ${DORVEX_ZBAR_SOURCE_DIR} (no ${f}): run scripts/install-deps, "
      "or pass -DDORVEX_ZBAR_SOURCE_DIR=<folder with zbar/ and include/ of the zbar source package>")
  endif()
endforeach()

# The library's version, for zbar_version(), from the fetched folder's name (zbar-0.23.92).
file(STRINGS ${DORVEX_ZBAR_SOURCE_DIR}/VERSION _zbar_version LIMIT_COUNT 1)
if(NOT _zbar_version MATCHES "^zbar-([0-9]+)\\.([0-9]+)\\.?([0-9]*)")
  message(FATAL_ERROR "${DORVEX_ZBAR_SOURCE_DIR}/VERSION does not name a zbar version: '${_zbar_version}'")
endif()
set(ZBAR_VERSION_MAJOR ${CMAKE_MATCH_1})
set(ZBAR_VERSION_MINOR ${CMAKE_MATCH_2})
set(ZBAR_VERSION_PATCH ${CMAKE_MATCH_3})
if(ZBAR_VERSION_PATCH STREQUAL "")
  set(ZBAR_VERSION_PATCH 0)
endif()

# The configuration the sources expect from their configure script: QR codes only (every other
# symbology's "ENABLE_" stays undefined, so the decoder leaves it out), no D-Bus, no statistics.
set(_zbar_build ${CMAKE_BINARY_DIR}/_deps/zbar)
file(CONFIGURE OUTPUT ${_zbar_build}/config.h CONTENT [=[
/* zbar's build configuration for Dorvex: the image scanner with the QR decoder alone. */
#define ENABLE_QRCODE 1
#define HAVE_ERRNO_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_UNISTD_H 1
#define HAVE_LIBPTHREAD 1
#define NO_STATS 1
#define ZBAR_VERSION_MAJOR @ZBAR_VERSION_MAJOR@
#define ZBAR_VERSION_MINOR @ZBAR_VERSION_MINOR@
#define ZBAR_VERSION_PATCH @ZBAR_VERSION_PATCH@
]=] @ONLY)

list(TRANSFORM _zbar_sources PREPEND ${_zbar}/)
add_library(dorvex_zbar STATIC ${_zbar_sources} ${CMAKE_CURRENT_LIST_DIR}/ZbarQrText.c)
set_target_properties(dorvex_zbar PROPERTIES AUTOMOC OFF)
target_include_directories(dorvex_zbar SYSTEM PUBLIC ${DORVEX_ZBAR_SOURCE_DIR}/include)
target_include_directories(dorvex_zbar SYSTEM PRIVATE ${_zbar_build} ${_zbar} ${_zbar}/qrcode)
find_package(Threads REQUIRED)
target_link_libraries(dorvex_zbar PUBLIC Threads::Threads m)
# zbar's own files are third-party code, built with the warnings its own build leaves off (a style of
# its own: unbraced conditions, mixed signedness, designated initialisers over defaults) and as
# uninstrumented as the system library it replaces. Our text step keeps every warning and check.
set_property(SOURCE ${_zbar_sources} APPEND PROPERTY COMPILE_OPTIONS
  -Wno-parentheses -Wno-override-init -Wno-sign-compare -Wno-unused-parameter -Wno-unused-but-set-variable
  -Wno-empty-body)
if(DORVEX_SANITIZE OR DORVEX_FUZZ)
  set_property(SOURCE ${_zbar_sources} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=all)
endif()
