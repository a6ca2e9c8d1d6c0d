# UI drawing speed: foil panel shading, backdrop and atmosphere (included
# from bench/CMakeLists.txt).
add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE sv_ui)

# Whole launcher frames at 1920x1080.
if(SV_TESTS)
  add_executable(launcher_bench ${CMAKE_CURRENT_LIST_DIR}/launcher_bench.cpp)
  target_link_libraries(launcher_bench PRIVATE sv_ui sv_versions_fixture)
endif()
