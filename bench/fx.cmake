# Texture-pack loading (included from bench/CMakeLists.txt).
add_executable(texpack_bench ${CMAKE_CURRENT_LIST_DIR}/texpack_bench.cpp)
target_link_libraries(texpack_bench PRIVATE sv_hd sv_versions)
