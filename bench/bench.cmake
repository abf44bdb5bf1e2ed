# Benchmarks: generators of synthetic homes and a driver that runs one
# engine on it. Not built by default and not part of the tests; see
# bench/run.sh.
add_executable(bench_gen EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/gen_home.cpp)
target_link_libraries(bench_gen PRIVATE sweep_warnings)
add_executable(bench_driver EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_driver.cpp)
target_link_libraries(bench_driver PRIVATE sweep_core sweep_warnings)
add_executable(bench_gen_dups EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/gen_dup_worst.cpp)
target_link_libraries(bench_gen_dups PRIVATE sweep_warnings)
# The large files screen's move of N ticked files against an mv loop.
add_executable(bench_screen_move EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_screen_move.cpp)
target_link_libraries(bench_screen_move PRIVATE sweep_screens Qt6::Test sweep_warnings)
# The duplicates screen with a large result (offscreen).
add_executable(bench_screens EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_screens.cpp)
target_link_libraries(bench_screens PRIVATE sweep_ui sweep_warnings)

# A full voice tour in the real window on a generated home: the longest
# stall of the GUI thread and the peak memory (bench/voice_tour.sh).
add_executable(bench_voice_tour EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/voice_tour.cpp)
target_link_libraries(bench_voice_tour PRIVATE sweep_ui sweep_warnings)

# Emptying the Trash (the tree removal) against rm -rf on wide folders.
add_executable(bench_trash EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_trash.cpp)
target_link_libraries(bench_trash PRIVATE sweep_base sweep_warnings)
# Two screens from the click on their scan button until drawn, with the
# real engines, against the engines' own time (bench/run.sh screens).
add_executable(bench_screen_clicks EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_screen_clicks.cpp)
target_link_libraries(bench_screen_clicks PRIVATE sweep_ui sweep_warnings)
# The property-list reader on hostile 8 MiB files: time and peak memory.
add_executable(bench_plist EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_plist.cpp)
target_include_directories(bench_plist PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_plist PRIVATE sweep_base sweep_warnings)
# The large-file engine's move of many listed files, batch by batch.
add_executable(bench_home_move EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_home_move.cpp)
target_link_libraries(bench_home_move PRIVATE sweep_core sweep_warnings)
# The picture decoder and the icon theme lookup on pictures that claim less
# than they cost: time and peak memory.
add_executable(bench_pictures EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_pictures.cpp)
target_include_directories(bench_pictures PRIVATE ${CMAKE_SOURCE_DIR}/tests)
find_package(ZLIB REQUIRED)
target_link_libraries(bench_pictures PRIVATE sweep_pictures sweep_picture_decoder sweep_core ZLIB::ZLIB sweep_warnings)
# Ending ticked processes on the processes screen among many processes and
# autostart entries: the longest stall of the GUI thread.
add_executable(bench_process_ending EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_process_ending.cpp)
target_link_libraries(bench_process_ending PRIVATE sweep_screens Qt6::Test sweep_warnings)
# The longest GUI-thread turn on the long lists (25,000 duplicates, 2,700
# processes), in the real main view.
add_executable(bench_turns EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_turns.cpp)
target_link_libraries(bench_turns PRIVATE sweep_ui Qt6::Test sweep_warnings)
