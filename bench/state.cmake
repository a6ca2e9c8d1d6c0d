# Save, load and rewind-push cost on the test cartridge (included from
# bench/CMakeLists.txt; the cartridge and its version table are built under tests/).
if(SV_TESTS)
  add_executable(state_bench ${CMAKE_CURRENT_LIST_DIR}/state_bench.cpp)
  target_link_libraries(state_bench PRIVATE sv_app sv_console sv_m68k sv_versions_fixture)
  target_include_directories(state_bench PRIVATE ${PROJECT_SOURCE_DIR}/src/console ${PROJECT_SOURCE_DIR}/src/m68k)
  target_compile_definitions(state_bench PRIVATE SV_CART_DIR="${PROJECT_BINARY_DIR}/tests/cart")
endif()
