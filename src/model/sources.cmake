# Records, results, report and disk capacity.
set(MODEL_SOURCES
  ${CMAKE_SOURCE_DIR}/src/model/RawValue.h
  ${CMAKE_SOURCE_DIR}/src/model/NumberText.h
  ${CMAKE_SOURCE_DIR}/src/model/NumberText.cpp
  ${CMAKE_SOURCE_DIR}/src/model/CleanupReport.h
  ${CMAKE_SOURCE_DIR}/src/model/CleanupReport.cpp
  ${CMAKE_SOURCE_DIR}/src/model/FileRecords.h
  ${CMAKE_SOURCE_DIR}/src/model/IdentityRecords.h
  ${CMAKE_SOURCE_DIR}/src/model/ActivationPolicy.h
  ${CMAKE_SOURCE_DIR}/src/model/AppRecords.h
  ${CMAKE_SOURCE_DIR}/src/model/AppRecords.cpp
  ${CMAKE_SOURCE_DIR}/src/model/SweepRecords.h
  ${CMAKE_SOURCE_DIR}/src/model/SweepRecords.cpp
  ${CMAKE_SOURCE_DIR}/src/model/CacheRecords.h
  ${CMAKE_SOURCE_DIR}/src/model/DiskInfo.h
  ${CMAKE_SOURCE_DIR}/src/model/DiskInfo.cpp
)
