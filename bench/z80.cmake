# Z80 core speed (included from bench/CMakeLists.txt).
add_executable(z80_bench ${CMAKE_CURRENT_LIST_DIR}/z80_bench.cpp)
target_link_libraries(z80_bench PRIVATE sv_console)
