# Particle drawing and texture-pack loading (included from bench/CMakeLists.txt).
add_executable(fx_bench ${CMAKE_CURRENT_LIST_DIR}/fx_bench.cpp)
target_link_libraries(fx_bench PRIVATE sv_hd "$<LINK_GROUP:RESCAN,sv_machine,sv_m68k>" sv_versions)
add_executable(texpack_bench ${CMAKE_CURRENT_LIST_DIR}/texpack_bench.cpp)
target_link_libraries(texpack_bench PRIVATE sv_hd sv_versions)
