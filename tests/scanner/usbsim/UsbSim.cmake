# The simulated USB bus's sources: our own libusb calls over scripted devices. One list for the scanner
# tests and the fuzz build, which is configured without the tests.
set(USBSIM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SimBus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimLibusb.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Va100Model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Zo40Model.cpp)
