# Run by CTest: the host reaches the application image through its entry alone, and a module
# beside it (charts, printing) takes at most the few names listed in the image's export list from
# it; the image's dynamic symbol table holds those and none other of the program's own code, and
# the module asks for no name of ours that the image does not export (it would fail to load when
# first used). With NOT_NEEDED, the image does not load those libraries itself: the modules do.
# Usage: cmake -DIMAGE=<image> -DMODULE=<module> -DMAP=<app_exports.map>
#              [-DNOT_NEEDED=<library;...>] -P check_exports.cmake
function(symbols_of file flags out)
    execute_process(COMMAND nm -D ${flags} -C "${file}" OUTPUT_VARIABLE symbols
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "nm could not read ${file}")
    endif()
    string(REGEX MATCHALL "orvane::[^\n]*" found "${symbols}")
    set(${out} "${found}" PARENT_SCOPE)
    set(${out}_all "${symbols}" PARENT_SCOPE)
endfunction()

file(READ "${MAP}" map)
string(REGEX MATCHALL "\"orvane::[^\"]*\"" listed "${map}")
list(TRANSFORM listed REPLACE "\"" "")

symbols_of("${IMAGE}" --defined-only exported)
if(NOT exported_all MATCHES "[ \t]orvane_app_run\n")
    message(FATAL_ERROR "the image does not export orvane_app_run")
endif()
set(leaked ${exported})
list(REMOVE_ITEM leaked ${listed})
list(LENGTH leaked count)
if(count GREATER 0)
    list(SUBLIST leaked 0 5 shown)
    list(JOIN shown "\n  " shown)
    message(FATAL_ERROR "the image exports ${count} symbols of its own code, such as:\n  ${shown}")
endif()

symbols_of("${MODULE}" --undefined-only imported)
set(missing ${imported})
list(REMOVE_ITEM missing ${exported})
if(missing)
    list(JOIN missing "\n  " shown)
    message(FATAL_ERROR "${MODULE} needs names the image does not export:\n  ${shown}")
endif()

if(NOT_NEEDED)
    execute_process(COMMAND objdump -p "${IMAGE}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "objdump could not read ${IMAGE}")
    endif()
    foreach(library IN LISTS NOT_NEEDED)
        if(headers MATCHES "NEEDED[ \t]+${library}\\.so")
            message(FATAL_ERROR "the image loads ${library} itself; its module should")
        endif()
    endforeach()
endif()
