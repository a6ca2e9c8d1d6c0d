# YM2612 model speed (included from bench/CMakeLists.txt).
add_executable(fm_bench ${CMAKE_CURRENT_LIST_DIR}/fm_bench.cpp)
target_link_libraries(fm_bench PRIVATE sv_console)
