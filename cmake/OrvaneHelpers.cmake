# One helper per target kind, so each folder's CMake file stays a few lines.

# moc reads every header it can reach through the target's include folders (all of Qt Widgets and
# the JSON library for a widget's header) only to learn macros, and that cost more than compiling
# the target's tests. Without the folders it writes the same code for our headers, bar includes
# of Qt types it no longer finds, which the files that compile its output include themselves.
get_target_property(_orvane_moc Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-without-includes.in
    ${PROJECT_BINARY_DIR}/moc-without-includes @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                     WORLD_EXECUTE)

function(_orvane_common_settings target)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF
        AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc-without-includes)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ORVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # g++ 12 needs the flag on every translation unit that awaits; clang has coroutines in C++20.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fcoroutines)
    endif()
    # Most of a file's compile time is the standard, Qt and JSON headers: compiling a target's
    # files in batches parses them once per batch instead of once per file.
    if(ORVANE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # A batch includes the .cpp files, and GCC then takes their anonymous-namespace
            # types in coroutine frames for a header's: the warning is wrong there.
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# Precompiles headers that nearly every batch of the target parses. Precompiling costs more than
# parsing them in two batches, so a target of one or two batches goes without. clang records the
# headers' times in the precompiled file, which would make a copy from ccache fail on a fresh
# clone; without them clang still checks sizes, and ccache hashes the headers' contents.
function(_orvane_precompile target source_count)
    math(EXPR threshold "2 * ${ORVANE_UNITY_BATCH_SIZE}")
    if(source_count GREATER threshold)
        target_precompile_headers(${target} PRIVATE ${ARGN})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        endif()
    endif()
endfunction()

# orvane_add_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_ROOT dir]
#                    [PRECOMPILE <header> ...])
function(orvane_add_library name)
    cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;PRECOMPILE"
                          ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "orvane_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT ARG_INCLUDE_ROOT)
        set(ARG_INCLUDE_ROOT ${PROJECT_SOURCE_DIR})
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    _orvane_common_settings(${name})
    if(ORVANE_LIBRARY_PCH AND ARG_PRECOMPILE)
        set(sources ${ARG_SOURCES})
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources source_count)
        _orvane_precompile(${name} ${source_count} ${ARG_PRECOMPILE})
    endif()
endfunction()

# orvane_add_test(name SOURCES ... [DEPS ...]): one group of GoogleTest cases. The groups of a
# folder are built into one executable, named after the folder (orvane_core/tests gives
# orvane_core_tests), and every case is registered with CTest: a test executable costs a full
# parse of the test headers and a link, which dominated the build when each group had its own.
# A group is an INTERFACE target: give it include folders or definitions with INTERFACE.
function(orvane_add_test name)
    if(NOT ORVANE_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "orvane_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_library(${name} INTERFACE)
    target_sources(${name} INTERFACE ${ARG_SOURCES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    get_directory_property(groups ORVANE_TEST_GROUPS)
    if(NOT groups)
        cmake_language(DEFER CALL _orvane_add_test_executable)
    endif()
    set_property(DIRECTORY APPEND PROPERTY ORVANE_TEST_GROUPS ${name})
endfunction()

function(_orvane_add_test_executable)
    get_directory_property(groups ORVANE_TEST_GROUPS)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "${folder}")
    add_executable(${name})
    target_link_libraries(${name} PRIVATE ${groups} orvane_testing GTest::gtest GTest::gmock)
    _orvane_common_settings(${name})
    # Test files share the same heavy headers and instantiate the same templates, so a larger
    # batch saves more here than in the libraries, where an edit would recompile more.
    if(ORVANE_UNITY_BUILD)
        set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${ORVANE_TEST_UNITY_BATCH_SIZE})
    endif()
    # The printers must be the same in every file of an executable, whatever each file includes.
    target_compile_options(${name} PRIVATE
        "SHELL:-include ${PROJECT_SOURCE_DIR}/platform/testing/test_printers.h")
    # Every test file includes GoogleTest, Qt Test and the widgets: precompiled, they are parsed
    # once per executable instead of once per batch.
    set(sources)
    foreach(group IN LISTS groups)
        get_target_property(group_sources ${group} INTERFACE_SOURCES)
        list(APPEND sources ${group_sources})
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources source_count)
    if(ORVANE_TEST_PCH)
        _orvane_precompile(${name} ${source_count}
            <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy> <QtWidgets>
            <QCoro/QCoroTask> <nlohmann/json.hpp>
            <functional> <memory> <optional> <string> <vector>)
    endif()
    # Each case in a process of its own spent far longer starting processes than testing; a few
    # shards per executable keep the cores busy. Run one case with --gtest_filter.
    # A sanitized shard of the application's tests ran for 600 s on two busy cores.
    if(ORVANE_SANITIZE)
        set(ORVANE_TEST_TIMEOUT 1800)
    else()
        set(ORVANE_TEST_TIMEOUT 600)
    endif()
    get_directory_property(asan_options ORVANE_TEST_ASAN_OPTIONS)
    foreach(shard RANGE 1 ${ORVANE_TEST_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME "${name}:${shard}/${ORVANE_TEST_SHARDS}" COMMAND ${name})
        # A fresh clone has no record of how long each test took: the larger executables start
        # first, so that they do not run on alone at the end of a run on a small machine.
        set_tests_properties("${name}:${shard}/${ORVANE_TEST_SHARDS}" PROPERTIES
            TIMEOUT ${ORVANE_TEST_TIMEOUT} COST ${source_count}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ORVANE_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
        # A folder may add AddressSanitizer options to the run's (ORVANE_TEST_ASAN_OPTIONS).
        if(ORVANE_SANITIZE AND asan_options)
            set_tests_properties("${name}:${shard}/${ORVANE_TEST_SHARDS}" PROPERTIES
                ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${asan_options}")
        endif()
    endforeach()
endfunction()
