# The installed desktop entry and AppStream description pass the desktop's
# own validators (packages desktop-file-utils and appstream).
find_program(SWEEP_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(SWEEP_APPSTREAMCLI appstreamcli REQUIRED)
add_test(NAME desktop_files_valid
  COMMAND ${CMAKE_COMMAND}
    -DDESKTOP_FILE_VALIDATE=${SWEEP_DESKTOP_FILE_VALIDATE}
    -DAPPSTREAMCLI=${SWEEP_APPSTREAMCLI}
    -DRESOURCES=${CMAKE_SOURCE_DIR}/resources
    -DINSTALL_RULES=${CMAKE_SOURCE_DIR}/src/app/sources.cmake
    -DMAIN_SOURCE=${CMAKE_SOURCE_DIR}/src/app/main.cpp
    -P ${CMAKE_CURRENT_LIST_DIR}/validate_desktop_files.cmake)
set_tests_properties(desktop_files_valid PROPERTIES TIMEOUT 60)
