# Fuzz targets (libFuzzer): each reads one kind of outside input. CTest
# runs each for a bounded time on its corpus; inputs the fuzzer finds go
# to the build folder, never into the source tree.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SWEEP_FUZZ needs clang (libFuzzer)")
endif()
set(SWEEP_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs under CTest")

# sweep_add_fuzz(NAME name SOURCE file CORPUS folder [MAX_LEN bytes] LIBS lib ...)
# MAX_LEN: the longest input tried (64 KiB unless told), as long as the
# reader under test accepts.
function(sweep_add_fuzz)
  cmake_parse_arguments(F "" "NAME;SOURCE;CORPUS;MAX_LEN" "LIBS" ${ARGN})
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 65536)
  endif()
  add_executable(${F_NAME} ${F_SOURCE})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set(work ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
  add_test(NAME ${F_NAME}
    COMMAND ${CMAKE_COMMAND} -E env ${SWEEP_SANITIZER_ENV}
      $<TARGET_FILE:${F_NAME}> -max_total_time=${SWEEP_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
      -max_len=${F_MAX_LEN} -print_final_stats=1 -artifact_prefix=${work}/crash-
      ${work}/corpus ${F_CORPUS})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 600)
  file(MAKE_DIRECTORY ${work}/corpus)
endfunction()

sweep_add_fuzz(NAME fuzz_plist
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_plist.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/plist
  LIBS sweep_base sweep_warnings)

if(NOT APPLE)
  sweep_add_fuzz(NAME fuzz_desktop_files
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_desktop_files.cpp
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/desktop_files
    # An index.theme is read up to 1 MiB (the user folders file, 64 KiB).
    MAX_LEN 1048576
    LIBS sweep_base sweep_warnings)
endif()
