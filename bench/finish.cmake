# Speed of the CPU finishing pass on the test cartridge's picture and on
# random pixels (included from bench/CMakeLists.txt).
if(SV_TESTS)
  add_executable(finish_bench ${CMAKE_CURRENT_LIST_DIR}/finish_bench.cpp)
  target_link_libraries(finish_bench PRIVATE sv_hd sv_versions_fixture)
  target_compile_definitions(finish_bench PRIVATE SV_CART_DIR="${PROJECT_BINARY_DIR}/tests/cart")
endif()
