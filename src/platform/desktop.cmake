# Where the user's caches, application data, applications and autostart
# items live, which places and processes must never be touched, which
# files are installers: one source file per system for each answer.
list(APPEND PLATFORM_SYSTEM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/UserFolders.h
  ${CMAKE_SOURCE_DIR}/src/platform/UserFolders.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostart.h
  ${CMAKE_SOURCE_DIR}/src/platform/ProcessProtection.h
  ${CMAKE_SOURCE_DIR}/src/platform/SessionPrograms.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts.h
  ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ProtectedPlaces.h
  ${CMAKE_SOURCE_DIR}/src/platform/ProtectedPlaces.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/InstallerFormats.h
  ${CMAKE_SOURCE_DIR}/src/platform/InstallerFormats.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/IcnsEntries.h
  ${CMAKE_SOURCE_DIR}/src/platform/IcnsEntries.cpp
)
if(APPLE)
  list(APPEND PLATFORM_SYSTEM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/UserFolders_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostart_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcessProtection_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionPrograms_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProtectedPlaces_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/InstallerFormats_mac.cpp
  )
else()
  list(APPEND PLATFORM_SYSTEM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/XdgDirs.h
    ${CMAKE_SOURCE_DIR}/src/platform/XdgDirs.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopEntries.h
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopEntries.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SystemdUnits.h
    ${CMAKE_SOURCE_DIR}/src/platform/SystemdUnits.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/UserFolders_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/UserFoldersFile.h
    ${CMAKE_SOURCE_DIR}/src/platform/UserFoldersFile.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/IconThemes.h
    ${CMAKE_SOURCE_DIR}/src/platform/IconThemes.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostart_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostartHide_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcessProtection_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionPrograms_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionPlaces_linux.h
    ${CMAKE_SOURCE_DIR}/src/platform/SessionPlaces_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionStartsParts_linux.h
    ${CMAKE_SOURCE_DIR}/src/platform/SessionStarts_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionEntryConditions_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionRcFiles_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionExec_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SessionUnits_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProtectedPlaces_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/InstallerFormats_linux.cpp
  )
endif()
