# Sound module speed (included from bench/CMakeLists.txt).
add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp)
target_link_libraries(sound_bench PRIVATE sv_console)
