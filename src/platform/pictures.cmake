# Pictures from outside the program (application icons and previews) and
# the first page of a PDF. Their bytes are decoded only in a helper
# process of their own, sweepbarrow-decode, started by the program under a
# memory limit and a deadline; the program itself links no decoding of
# them: only the counting caps, the client that starts the helper and
# checks what it hands back, and the PDF page's client.
add_library(sweep_picture_caps STATIC
  ${CMAKE_SOURCE_DIR}/src/platform/PictureCaps.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureCaps.cpp
)
target_include_directories(sweep_picture_caps PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_picture_caps PUBLIC sweep_base Qt6::Gui sweep_warnings)

# The decoding itself: in the helper (and in the benchmark, which sets it
# beside the helper).
add_library(sweep_picture_decoder STATIC
  ${CMAKE_SOURCE_DIR}/src/platform/PictureDecoder.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureDecoder.cpp
)
target_link_libraries(sweep_picture_decoder PUBLIC sweep_picture_caps sweep_warnings)

# What a drawing child holds itself to: resource limits and, on Linux, a
# confinement that lets it write nowhere and read only what drawing needs.
add_library(sweep_child_limits STATIC
  ${CMAKE_SOURCE_DIR}/src/platform/ChildLimits.h
  ${CMAKE_SOURCE_DIR}/src/platform/ChildLimits.cpp
)
if(APPLE)
  target_sources(sweep_child_limits PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/ChildLimits_mac.cpp)
else()
  target_sources(sweep_child_limits PRIVATE
    ${CMAKE_SOURCE_DIR}/src/platform/ChildLimits_linux.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/SyscallFilter_linux.h
    ${CMAKE_SOURCE_DIR}/src/platform/SyscallFilter_linux.cpp
  )
endif()
target_include_directories(sweep_child_limits PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_child_limits PRIVATE sweep_warnings)

# The helper: the program finds it beside itself, and a build (its tests)
# where the build put it.
add_executable(sweepbarrow-decode
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPageHelper.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPageWire.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureHelper.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureHelper.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PictureWire.h
)
target_include_directories(sweepbarrow-decode PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweepbarrow-decode PRIVATE sweep_picture_decoder Qt6::Gui Qt6::Pdf sweep_warnings sweep_child_limits)
set_target_properties(sweepbarrow-decode PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_library(sweep_pictures STATIC
  ${CMAKE_SOURCE_DIR}/src/platform/DecodeHelper.h
  ${CMAKE_SOURCE_DIR}/src/platform/DecodeHelper.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PictureClient.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureClient.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PictureWire.h
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPage.h
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPage.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPageWire.h
)
target_include_directories(sweep_pictures PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_pictures PUBLIC sweep_picture_caps sweep_base Qt6::Gui sweep_warnings)
target_compile_definitions(sweep_pictures PRIVATE
  SWEEP_DECODE_HELPER="$<TARGET_FILE:sweepbarrow-decode>"
  SWEEP_BUILD_DIR="${CMAKE_BINARY_DIR}")
# Whatever links the client (the program, its tests) builds the helper.
add_dependencies(sweep_pictures sweepbarrow-decode)
if(NOT APPLE)
  include(GNUInstallDirs)
  install(TARGETS sweepbarrow-decode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
