# Whole-console speed on the test cartridge (included from bench/CMakeLists.txt;
# the cartridge and its version table are built under tests/).
if(SV_TESTS)
  add_executable(machine_bench ${CMAKE_CURRENT_LIST_DIR}/machine_bench.cpp)
  target_link_libraries(machine_bench PRIVATE sv_hd sv_versions_fixture)
  target_compile_definitions(machine_bench PRIVATE SV_CART_DIR="${PROJECT_BINARY_DIR}/tests/cart")
endif()
