# Records, cleanup report and disk capacity.
sweep_add_test(NAME tst_cleanup_report
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cleanup_report.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_app_records
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_records.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_sweep_records
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sweep_records.cpp
  LIBS sweep_base)
sweep_add_test(NAME tst_disk_info
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_disk_info.cpp
  LIBS sweep_core)
