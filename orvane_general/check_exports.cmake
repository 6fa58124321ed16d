# Run by CTest: the host reaches the application image through its entry alone, so the image's
# dynamic symbol table holds that entry and none of the program's own code.
# Usage: cmake -DIMAGE=<path to the image> -P check_exports.cmake
execute_process(COMMAND nm -D --defined-only -C "${IMAGE}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm could not read ${IMAGE}")
endif()
if(NOT symbols MATCHES "[ \t]orvane_app_run\n")
    message(FATAL_ERROR "the image does not export orvane_app_run")
endif()
string(REGEX MATCHALL "[^\n]*orvane::[^\n]*" leaked "${symbols}")
list(LENGTH leaked count)
if(count GREATER 0)
    list(SUBLIST leaked 0 5 shown)
    list(JOIN shown "\n  " shown)
    message(FATAL_ERROR "the image exports ${count} symbols of its own code, such as:\n  ${shown}")
endif()
