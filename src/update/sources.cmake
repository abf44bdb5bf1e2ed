# The update checker: the signed update document, the verified download and
# the offer panel.
#
# The configured values are cache entries written into a generated header.
# The default build has no document address, so it never checks for
# updates; a release build sets them (see README.md).
set(SWEEP_UPDATE_URL "" CACHE STRING "https address of the update document (empty: no update check)")
set(SWEEP_UPDATE_FALLBACK_URL "" CACHE STRING "Installer address used when the document names none")
set(SWEEP_UPDATE_SITE_ORIGIN "" CACHE STRING "Origin put in front of an installer address that begins with /")
set(SWEEP_UPDATE_PUBLIC_KEY "" CACHE STRING "Ed25519 public key of the update signer, 43 characters of base64url")
set(SWEEP_UPDATE_MAX_BYTES 4294967296 CACHE STRING "Largest update image the download accepts, in bytes")
set(SWEEP_UPDATE_DEADLINE_SECONDS 1800 CACHE STRING "Seconds the whole update download may take")
foreach(limit SWEEP_UPDATE_MAX_BYTES SWEEP_UPDATE_DEADLINE_SECONDS)
  if(NOT ${limit} MATCHES "^[1-9][0-9]*$" OR ${limit} GREATER 9000000000000000)
    message(FATAL_ERROR "${limit} must be a positive whole number")
  endif()
endforeach()

# Each value as the body of a C string literal.
function(sweep_c_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
sweep_c_string(SWEEP_UPDATE_URL_C "${SWEEP_UPDATE_URL}")
sweep_c_string(SWEEP_UPDATE_FALLBACK_URL_C "${SWEEP_UPDATE_FALLBACK_URL}")
sweep_c_string(SWEEP_UPDATE_SITE_ORIGIN_C "${SWEEP_UPDATE_SITE_ORIGIN}")
sweep_c_string(SWEEP_UPDATE_PUBLIC_KEY_C "${SWEEP_UPDATE_PUBLIC_KEY}")
sweep_c_string(SWEEP_BUILD_NUMBER_C "${SWEEP_BUILD_NUMBER}")
configure_file(${CMAKE_SOURCE_DIR}/src/update/UpdateBuildConfig.h.in
               ${CMAKE_BINARY_DIR}/generated/update/UpdateBuildConfig.h @ONLY)

set(UPDATE_DIR ${CMAKE_SOURCE_DIR}/src/update)
add_library(sweep_update STATIC
  ${UPDATE_DIR}/UpdateManager.h ${UPDATE_DIR}/UpdateJson.h
  ${UPDATE_DIR}/UpdateSettings.cpp
  ${UPDATE_DIR}/UpdateSignature.cpp
  ${UPDATE_DIR}/UpdateDocument.cpp
  ${UPDATE_DIR}/UpdateTransfer.h ${UPDATE_DIR}/UpdateTransfer.cpp
  ${UPDATE_DIR}/UpdateCheck.cpp
  ${UPDATE_DIR}/UpdatePartFile.h ${UPDATE_DIR}/UpdatePartFile.cpp
  ${UPDATE_DIR}/UpdateDownload.cpp
  ${CMAKE_BINARY_DIR}/generated/update/UpdateBuildConfig.h
)
target_include_directories(sweep_update PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(sweep_update PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(sweep_update PUBLIC sweep_base Qt6::Core Qt6::Network sweep_warnings PRIVATE PkgConfig::SODIUM)
target_compile_options(sweep_update PRIVATE -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
target_compile_definitions(sweep_update PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

# The offer panel: a widget on the shared theme, kept apart from the checker
# so that the checker links nothing of the GUI.
add_library(sweep_update_ui STATIC
  ${UPDATE_DIR}/ui/UpdatePanel.h ${UPDATE_DIR}/ui/UpdatePanel.cpp
)
target_link_libraries(sweep_update_ui PUBLIC sweep_update sweep_components Qt6::Widgets sweep_warnings)
target_compile_options(sweep_update_ui PRIVATE -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
target_compile_definitions(sweep_update_ui PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
