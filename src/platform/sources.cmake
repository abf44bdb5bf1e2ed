# The platform layer (core part: no widgets, no network).
set(PLATFORM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/Platform.h
  ${CMAKE_SOURCE_DIR}/src/platform/Platform.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PlatformSystem.h
  ${CMAKE_SOURCE_DIR}/src/platform/PathUtils.h
  ${CMAKE_SOURCE_DIR}/src/platform/PathUtils.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/BoundedRead.h
  ${CMAKE_SOURCE_DIR}/src/platform/BoundedRead.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Trash.h
  ${CMAKE_SOURCE_DIR}/src/platform/UserDefaults.h
  ${CMAKE_SOURCE_DIR}/src/platform/UserDefaults.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/UserDefaultsKept.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/UserDefaultsStore.h
  ${CMAKE_SOURCE_DIR}/src/platform/UserDefaultsSystem.h
  ${CMAKE_SOURCE_DIR}/src/platform/DesktopServices.h
  ${CMAKE_SOURCE_DIR}/src/platform/DesktopServices.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/DiskCapacity.h
  ${CMAKE_SOURCE_DIR}/src/platform/DiskCapacity.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/OwnedFd.h
  ${CMAKE_SOURCE_DIR}/src/platform/ProcessRunner.h
  ${CMAKE_SOURCE_DIR}/src/platform/ProcessRunner.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ChildReaper.h
  ${CMAKE_SOURCE_DIR}/src/platform/ChildReaper.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/MainQueue.h
  ${CMAKE_SOURCE_DIR}/src/platform/ScanStop.h
  ${CMAKE_SOURCE_DIR}/src/platform/FileTime.h
  ${CMAKE_SOURCE_DIR}/src/platform/MoveInFlight.h
  ${CMAKE_SOURCE_DIR}/src/platform/MoveInFlight.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/SystemErrorText.h
  ${CMAKE_SOURCE_DIR}/src/platform/SystemErrorText.cpp
)
# The checked move into the Trash, the removal of whole trees, and the
# mount table both consult.
list(APPEND PLATFORM_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/TrashMove.h
  ${CMAKE_SOURCE_DIR}/src/platform/TrashMove.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/TrashMoveIdentity.h
  ${CMAKE_SOURCE_DIR}/src/platform/TrashMoveIdentity.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/ProtectedPlacesResolve.h
  ${CMAKE_SOURCE_DIR}/src/platform/ProtectedPlacesResolve.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/LinkPlaces.h
  ${CMAKE_SOURCE_DIR}/src/platform/LinkPlaces.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/EntryMeasure.h
  ${CMAKE_SOURCE_DIR}/src/platform/EntryMeasure.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Mounts.h
  ${CMAKE_SOURCE_DIR}/src/platform/TreeRemoval.h
  ${CMAKE_SOURCE_DIR}/src/platform/TreeRemoval.cpp
)
# The halves of the platform facts, the Trash, the settings store and the
# mount table that belong to the system built for.
if(APPLE)
  list(APPEND PLATFORM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/PlatformMac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/TrashMac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/UserDefaultsMac.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/Mounts_mac.cpp
  )
else()
  list(APPEND PLATFORM_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/PlatformLinux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/TrashLinux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/UserDefaultsLinux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/Mounts_linux.cpp
  )
endif()
