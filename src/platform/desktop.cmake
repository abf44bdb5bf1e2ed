# Where the user's caches, application data, applications and autostart
# items live, and which processes must never be ended: one source file per
# system for each answer.
list(APPEND PLATFORM_SYSTEM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/UserFolders.h
  ${CMAKE_SOURCE_DIR}/src/platform/UserFolders.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostart.h
  ${CMAKE_SOURCE_DIR}/src/platform/ProcessProtection.h
  ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts.h
  ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts.cpp
)
if(APPLE)
  list(APPEND PLATFORM_SYSTEM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/UserFolders_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostart_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcessProtection_mac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts_mac.cpp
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
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopAutostart_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcessProtection_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/PlaceTexts_linux.cpp
  )
endif()
