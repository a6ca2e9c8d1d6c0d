# Runs the picture test twice, each in a fresh process writing into its own
# folder, and fails unless both runs wrote the same PNG files byte for byte.
# Arguments: -DUI_TESTS=<ui_tests program> -DOUT=<scratch folder>.
file(REMOVE_RECURSE ${OUT})
foreach(run a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SV_UI_PICTURES=${OUT}/${run}
                          ${UI_TESTS} --gtest_filter=Pictures.*
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "picture run ${run} failed: ${rc}")
  endif()
endforeach()
file(GLOB pictures RELATIVE ${OUT}/a ${OUT}/a/*.png)
list(LENGTH pictures count)
if(count LESS 6)
  message(FATAL_ERROR "only ${count} pictures written")
endif()
foreach(p ${pictures})
  file(SHA256 ${OUT}/a/${p} ha)
  if(NOT EXISTS ${OUT}/b/${p})
    message(FATAL_ERROR "${p} missing from the second run")
  endif()
  file(SHA256 ${OUT}/b/${p} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${p} differs between two runs")
  endif()
endforeach()
message(STATUS "${count} pictures identical in two runs")
