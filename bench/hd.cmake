# HD composition speed on a frame of the test cartridge (included from
# bench/CMakeLists.txt; the cartridge and its version table are built under
# tests/).
if(SV_TESTS)
  add_executable(hd_bench ${CMAKE_CURRENT_LIST_DIR}/hd_bench.cpp)
  target_link_libraries(hd_bench PRIVATE sv_hd sv_versions_fixture)
  target_compile_definitions(hd_bench PRIVATE SV_CART_DIR="${PROJECT_BINARY_DIR}/tests/cart")
endif()
