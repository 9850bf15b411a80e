# Regenerates every asset into the build tree and fails when a committed file in res/ differs from it.
foreach(var MAKE_TILESHEET MAKE_SOUNDS MAKE_ICON OUT_DIR RES_DIR BUILD_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_assets.cmake needs -D${var}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${OUT_DIR})
set(runs
  "${MAKE_TILESHEET}|${OUT_DIR}/tiles.bmp"
  "${MAKE_SOUNDS}|${OUT_DIR}/click.wav|${OUT_DIR}/victory.wav"
  "${MAKE_ICON}|${OUT_DIR}/torvix.ico")
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" command "${run}")
  execute_process(COMMAND ${command} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Generator failed (${result}): ${command}")
  endif()
endforeach()

set(stale "")
foreach(name tiles.bmp click.wav victory.wav torvix.ico)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${RES_DIR}/${name} ${OUT_DIR}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale res/${name})
  endif()
endforeach()

if(stale)
  list(JOIN stale ", " staleText)
  message(FATAL_ERROR
    "Out of date: ${staleText} (missing, or different from what tools/ generates into ${OUT_DIR}).\n"
    "Regenerate with:  cmake --build ${BUILD_DIR} --target regenerate_assets\n"
    "then look at the result and commit res/.")
endif()
message(STATUS "tiles.bmp, click.wav, victory.wav and torvix.ico match their generators")
