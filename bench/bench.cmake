# Benchmarks: generators of synthetic homes and a driver that runs one
# engine on it. Not built by default and not part of the tests; see
# bench/run.sh.
add_executable(bench_gen EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/gen_home.cpp)
add_executable(bench_driver EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_driver.cpp)
target_link_libraries(bench_driver PRIVATE sweep_core)
add_executable(bench_gen_dups EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/gen_dup_worst.cpp)
# The large files screen's move of N ticked files against an mv loop.
if(TARGET sweep_screens)
  add_executable(bench_screen_move EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_screen_move.cpp)
  target_link_libraries(bench_screen_move PRIVATE sweep_screens Qt6::Test)
endif()

# A full voice tour in the real window on a generated home: the longest
# stall of the GUI thread and the peak memory (bench/voice_tour.sh).
add_executable(bench_voice_tour EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/voice_tour.cpp)
target_link_libraries(bench_voice_tour PRIVATE sweep_ui)
