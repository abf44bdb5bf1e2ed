# No-replace renames, property lists, running applications and process helpers.
list(APPEND PLATFORM_SYSTEM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/FileOps.h
  ${CMAKE_SOURCE_DIR}/src/platform/FileOps.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PathBytes.h
  ${CMAKE_SOURCE_DIR}/src/platform/PathBytes.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PathShown.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PlistReader.h
  ${CMAKE_SOURCE_DIR}/src/platform/PlistReader.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PlistFormats.h
  ${CMAKE_SOURCE_DIR}/src/platform/PlistBinary.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PlistXml.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Processes.h
  ${CMAKE_SOURCE_DIR}/src/platform/Processes.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ProcessesSystem.h
  ${CMAKE_SOURCE_DIR}/src/platform/RunningApplications.h
  ${CMAKE_SOURCE_DIR}/src/platform/RunningApplications.cpp
)
# The running-applications provider, the process helpers and the no-replace
# rename of the system built for.
if(APPLE)
  list(APPEND PLATFORM_SYSTEM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/RunningApplicationsMac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcessesMac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/FileOpsMac.cpp
  )
else()
  list(APPEND PLATFORM_SYSTEM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/RunningApplicationsLinux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopApps_linux.h
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopApps_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/DesktopAppsExec_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcessesLinux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ProcStat_linux.h
    ${CMAKE_SOURCE_DIR}/src/platform/ProcStat_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/FileOpsLinux.cpp
  )
endif()
