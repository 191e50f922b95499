# The OCR language data staged in tessdata/ (and installed from there): Debian's English for the text
# engine, and "codeline" for the code-line engine, trained by the build from Debian's OCR-B font. The
# trained data is never kept in the sources: the same inputs always train the same bytes.
find_file(DORVEX_ENG_TRAINEDDATA eng.traineddata
  PATHS /usr/share/tesseract-ocr/5/tessdata /usr/share/tesseract-ocr/4.00/tessdata
  NO_DEFAULT_PATH REQUIRED)
set(_dorvex_tessdata ${DORVEX_STAGE}/tessdata)
set(_dorvex_codeline ${CMAKE_CURRENT_LIST_DIR}/codeline)

add_custom_command(OUTPUT ${_dorvex_tessdata}/eng.traineddata
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DORVEX_ENG_TRAINEDDATA} ${_dorvex_tessdata}/eng.traineddata
  DEPENDS ${DORVEX_ENG_TRAINEDDATA} VERBATIM)
add_custom_command(OUTPUT ${_dorvex_tessdata}/codeline.traineddata
  COMMAND ${_dorvex_codeline}/train-codeline.sh ${_dorvex_tessdata}/codeline.traineddata
          ${CMAKE_CURRENT_BINARY_DIR}/codeline-training
  DEPENDS ${_dorvex_codeline}/train-codeline.sh ${_dorvex_codeline}/codeline-training.txt
  COMMENT "Training the code-line OCR data from the OCR-B font" VERBATIM)
add_custom_target(dorvex_tessdata ALL
  DEPENDS ${_dorvex_tessdata}/eng.traineddata ${_dorvex_tessdata}/codeline.traineddata)
