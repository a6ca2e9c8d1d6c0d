# Save, load and rewind-push cost on the test cartridge (included from
# bench/CMakeLists.txt; the cartridge and its version table are built under tests/).
if(SV_TESTS)
  add_executable(state_bench ${CMAKE_CURRENT_LIST_DIR}/state_bench.cpp)
  target_link_libraries(state_bench PRIVATE sv_state sv_versions_fixture)
  target_compile_definitions(state_bench PRIVATE SV_CART_DIR="${PROJECT_BINARY_DIR}/tests/cart")
endif()
