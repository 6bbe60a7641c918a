# Fails when the checked-in bridge manifest differs from what the engine registers today.
# -DPROGRAM=<varlune_bridge_manifest> -DCHECKED_IN=<interface/src/engine/api/manifest.json> -DFRESH=<scratch file>
execute_process(COMMAND "${PROGRAM}" "${FRESH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "varlune_bridge_manifest failed (${status})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FRESH}" "${CHECKED_IN}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "The bridge manifest ${CHECKED_IN} is out of date with the engine's method table. "
                      "Regenerate it with: cmake --build <build dir> --target update_bridge_manifest "
                      "(then bring interface/src/engine/api/ in line; its contract test compares the two).")
endif()
