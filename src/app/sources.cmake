# Shared widgets (theme, shared views, confirmation panel, previews).
include(${CMAKE_SOURCE_DIR}/src/app/components/sources.cmake)

# The application shell: main view, scan modes, home screen, disk card,
# cleanup report view and its Markdown writer.
set(APP_DIR ${CMAKE_SOURCE_DIR}/src/app)
add_library(sweep_ui STATIC
  ${APP_DIR}/ScanMode.h ${APP_DIR}/ScanMode.cpp
  ${APP_DIR}/HomeEntries.h ${APP_DIR}/HomeEntries.cpp
  ${APP_DIR}/DiskStatusText.h ${APP_DIR}/DiskStatusText.cpp
  ${APP_DIR}/ReportTexts.h ${APP_DIR}/ReportTexts.cpp
  ${APP_DIR}/MarkdownReportWriter.h ${APP_DIR}/MarkdownReportWriter.cpp
  ${APP_DIR}/GuiDesktopServices.h ${APP_DIR}/GuiDesktopServices.cpp
  ${APP_DIR}/DiskStatusCard.h ${APP_DIR}/DiskStatusCard.cpp
  ${APP_DIR}/ModeStrip.h ${APP_DIR}/ModeStrip.cpp
  ${APP_DIR}/HomeTabView.h ${APP_DIR}/HomeTabView.cpp
  ${APP_DIR}/ReportView.h ${APP_DIR}/ReportView.cpp
  ${APP_DIR}/OverlayLayer.h ${APP_DIR}/OverlayLayer.cpp
  ${APP_DIR}/ScreenHost.h ${APP_DIR}/ScreenHost.cpp
  ${APP_DIR}/AppScreens.cpp
  ${APP_DIR}/ContentView.h ${APP_DIR}/ContentView.cpp
  ${APP_DIR}/VoiceTour.h ${APP_DIR}/VoiceTour.cpp
  ${APP_DIR}/VoiceBar.h ${APP_DIR}/VoiceBar.cpp
  ${APP_DIR}/ContentViewVoice.h ${APP_DIR}/ContentViewVoice.cpp
  ${APP_DIR}/SweepbarrowApp.h ${APP_DIR}/SweepbarrowApp.cpp
  ${APP_DIR}/UpdateFlow.h ${APP_DIR}/UpdateFlow.cpp
)
target_include_directories(sweep_ui PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_ui PUBLIC sweep_core sweep_components sweep_voice sweep_update_ui Qt6::Widgets Qt6::Concurrent sweep_warnings)

# Reveal in the file manager of the system built for: through D-Bus on
# Linux, the parent folder on macOS.
if(APPLE)
  target_sources(sweep_ui PRIVATE ${APP_DIR}/GuiDesktopServicesMac.cpp)
else()
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_sources(sweep_ui PRIVATE ${APP_DIR}/GuiDesktopServicesLinux.cpp)
  target_link_libraries(sweep_ui PRIVATE Qt6::DBus)
endif()

add_executable(sweepbarrow ${APP_DIR}/main.cpp)
target_link_libraries(sweepbarrow PRIVATE sweep_ui sweep_warnings)

# Installing gives a launcher in the desktop's menu: the program, its
# desktop entry and its icon, and the AppStream description software
# centres read (cmake --install build [--prefix ~/.local]).
if(NOT APPLE)
  include(GNUInstallDirs)
  install(TARGETS sweepbarrow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/com.tolvra.sweepbarrow.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/com.tolvra.sweepbarrow.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/sweepbarrow.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
