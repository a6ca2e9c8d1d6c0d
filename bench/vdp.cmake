# VDP line renderer speed (included from bench/CMakeLists.txt).
add_executable(vdp_bench ${CMAKE_CURRENT_LIST_DIR}/vdp_bench.cpp)
target_link_libraries(vdp_bench PRIVATE sv_console sv_versions)
