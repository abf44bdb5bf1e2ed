# The one decoder of outside pictures (application icons and previews):
# Qt's image readers and the SVG plugin, no widgets; and the first page
# of a PDF, through a helper process.
add_library(sweep_pictures STATIC
  ${CMAKE_SOURCE_DIR}/src/platform/PictureDecoder.h
  ${CMAKE_SOURCE_DIR}/src/platform/PictureDecoder.cpp
)
target_include_directories(sweep_pictures PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_pictures PUBLIC sweep_base Qt6::Gui sweep_warnings)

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

# The first page of a PDF is rendered by a helper of its own, started for
# each preview under a memory limit and a deadline; the program finds it
# beside itself, and a build (its tests) where the build put it.
add_executable(sweepbarrow-pdf-page ${CMAKE_SOURCE_DIR}/src/platform/PdfPageHelper.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPageWire.h)
target_include_directories(sweepbarrow-pdf-page PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweepbarrow-pdf-page PRIVATE Qt6::Gui Qt6::Pdf sweep_warnings sweep_child_limits)
set_target_properties(sweepbarrow-pdf-page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_sources(sweep_pictures PRIVATE
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPage.h
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPage.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/PdfPageWire.h
)
target_compile_definitions(sweep_pictures PRIVATE
  SWEEP_PDF_PAGE_HELPER="$<TARGET_FILE:sweepbarrow-pdf-page>"
  SWEEP_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(sweep_pictures sweepbarrow-pdf-page)
if(NOT APPLE)
  include(GNUInstallDirs)
  install(TARGETS sweepbarrow-pdf-page RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
