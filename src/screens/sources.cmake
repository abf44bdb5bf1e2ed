# Scan screens and the shared screen layer they are built on (kit/).
set(SCREENS_DIR ${CMAKE_SOURCE_DIR}/src/screens)
add_library(sweep_screens STATIC
  # The shared layer: jobs, engine ports, the move flow, the tick list and
  # its painted rows, the list card and the screen frame.
  ${SCREENS_DIR}/kit/ScreenJobs.h ${SCREENS_DIR}/kit/ScreenJobs.cpp
  ${SCREENS_DIR}/kit/EnginePorts.h ${SCREENS_DIR}/kit/EnginePorts.cpp
  ${SCREENS_DIR}/kit/MoveFlow.h ${SCREENS_DIR}/kit/MoveFlow.cpp
  ${SCREENS_DIR}/kit/MoveResultText.h ${SCREENS_DIR}/kit/MoveResultText.cpp
  ${SCREENS_DIR}/kit/KeysNotice.h ${SCREENS_DIR}/kit/KeysNotice.cpp
  ${SCREENS_DIR}/kit/RowCells.h
  ${SCREENS_DIR}/kit/RowParts.h ${SCREENS_DIR}/kit/RowParts.cpp
  ${SCREENS_DIR}/kit/CheckListModel.h ${SCREENS_DIR}/kit/CheckListModel.cpp
  ${SCREENS_DIR}/kit/CheckListView.h ${SCREENS_DIR}/kit/CheckListView.cpp
  ${SCREENS_DIR}/kit/ListPanel.h ${SCREENS_DIR}/kit/ListPanel.cpp
  ${SCREENS_DIR}/kit/SegmentedPicker.h ${SCREENS_DIR}/kit/SegmentedPicker.cpp
  ${SCREENS_DIR}/kit/StatTexts.h
  ${SCREENS_DIR}/kit/ScrollColumn.h ${SCREENS_DIR}/kit/ScrollColumn.cpp
  ${SCREENS_DIR}/kit/ModeAction.h ${SCREENS_DIR}/kit/ModeAction.cpp
  ${SCREENS_DIR}/kit/ScreenFrame.h ${SCREENS_DIR}/kit/ScreenFrame.cpp
  ${SCREENS_DIR}/kit/FileListScreen.h
  ${SCREENS_DIR}/kit/ScreenKit.h
  # File cleanup screens.
  ${SCREENS_DIR}/files/LargeFilesTabView.h ${SCREENS_DIR}/files/LargeFilesTabView.cpp
  ${SCREENS_DIR}/files/InstallersTabView.h ${SCREENS_DIR}/files/InstallersTabView.cpp
  ${SCREENS_DIR}/files/DownloadsTabView.h ${SCREENS_DIR}/files/DownloadsTabView.cpp
  ${SCREENS_DIR}/files/DuplicateFilesTabView.h ${SCREENS_DIR}/files/DuplicateFilesTabView.cpp
  ${SCREENS_DIR}/files/FolderCard.h ${SCREENS_DIR}/files/FolderCard.cpp
  ${SCREENS_DIR}/files/LargeFoldersTabView.h ${SCREENS_DIR}/files/LargeFoldersTabView.cpp
  ${SCREENS_DIR}/files/TrashTabView.h ${SCREENS_DIR}/files/TrashTabView.cpp
  # Application and process screens.
  ${SCREENS_DIR}/apps/AppPorts.h ${SCREENS_DIR}/apps/RowKeys.h
  ${SCREENS_DIR}/apps/TabParts.h ${SCREENS_DIR}/apps/TabParts.cpp
  ${SCREENS_DIR}/apps/AppIcons.h ${SCREENS_DIR}/apps/AppIcons.cpp
  ${SCREENS_DIR}/apps/ProcessRow.h ${SCREENS_DIR}/apps/ProcessRow.cpp
  ${SCREENS_DIR}/apps/DetailSheet.h ${SCREENS_DIR}/apps/DetailSheet.cpp
  ${SCREENS_DIR}/apps/MonitorTabView.h ${SCREENS_DIR}/apps/MonitorTabView.cpp
  ${SCREENS_DIR}/apps/AppUsageTabView.h ${SCREENS_DIR}/apps/AppUsageTabView.cpp
  ${SCREENS_DIR}/apps/InstalledAppsTabView.h ${SCREENS_DIR}/apps/InstalledAppsTabView.cpp
  # One-click, deep clean and privacy screens.
  ${SCREENS_DIR}/sweep/SweepPorts.h ${SCREENS_DIR}/sweep/SweepPorts.cpp
  ${SCREENS_DIR}/sweep/OneClickRows.h ${SCREENS_DIR}/sweep/OneClickRows.cpp
  ${SCREENS_DIR}/sweep/OneClickProgress.h ${SCREENS_DIR}/sweep/OneClickProgress.cpp
  ${SCREENS_DIR}/sweep/OneClickSections.h ${SCREENS_DIR}/sweep/OneClickSections.cpp
  ${SCREENS_DIR}/sweep/OneClickScanTabView.h ${SCREENS_DIR}/sweep/OneClickScanTabView.cpp
  ${SCREENS_DIR}/sweep/OneClickScan.cpp
  ${SCREENS_DIR}/sweep/OneClickActions.cpp
  ${SCREENS_DIR}/sweep/PaneParts.h ${SCREENS_DIR}/sweep/PaneParts.cpp
  ${SCREENS_DIR}/sweep/CachePane.h ${SCREENS_DIR}/sweep/CachePane.cpp
  ${SCREENS_DIR}/sweep/ResidualPane.h ${SCREENS_DIR}/sweep/ResidualPane.cpp
  ${SCREENS_DIR}/sweep/WhiteListPane.h ${SCREENS_DIR}/sweep/WhiteListPane.cpp
  ${SCREENS_DIR}/sweep/WhiteListNote.h ${SCREENS_DIR}/sweep/WhiteListNote.cpp
  ${SCREENS_DIR}/sweep/DeepCleanTabView.h ${SCREENS_DIR}/sweep/DeepCleanTabView.cpp
  ${SCREENS_DIR}/sweep/PrivacyTabView.h ${SCREENS_DIR}/sweep/PrivacyTabView.cpp
)
target_include_directories(sweep_screens PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_screens PUBLIC sweep_core sweep_components Qt6::Widgets sweep_warnings)
target_compile_options(sweep_screens PRIVATE -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
target_compile_definitions(sweep_screens PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
# The shell builds the screens of the modes (AppScreens.cpp).
target_link_libraries(sweep_ui PUBLIC sweep_screens)
