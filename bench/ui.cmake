# UI drawing speed: foil panel shading, backdrop and atmosphere (included
# from bench/CMakeLists.txt).
add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE sv_ui)
