# Stages the data folders of the installation tree next to bin/ and installs the same tree.
file(MAKE_DIRECTORY ${DORVEX_STAGE}/bin ${DORVEX_STAGE}/Config ${DORVEX_STAGE}/Sounds ${DORVEX_STAGE}/tessdata)

file(GLOB _dorvex_stage_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/Config/*.cci
  ${CMAKE_SOURCE_DIR}/Sounds/*.wav)
set(_dorvex_staged "")
foreach(f ${_dorvex_stage_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  add_custom_command(OUTPUT ${DORVEX_STAGE}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${DORVEX_STAGE}/${rel}
    DEPENDS ${f} VERBATIM)
  list(APPEND _dorvex_staged ${DORVEX_STAGE}/${rel})
endforeach()
add_custom_target(dorvex_stage_data ALL DEPENDS ${_dorvex_staged})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/Config/ DESTINATION Config FILES_MATCHING PATTERN "*.cci")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Sounds/ DESTINATION Sounds FILES_MATCHING PATTERN "*.wav")
install(DIRECTORY ${DORVEX_STAGE}/tessdata/ DESTINATION tessdata)
