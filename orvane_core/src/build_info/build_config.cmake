# Build-time values: the build label's version and revision, the optional release text, and the
# three settings the application checks at start. They land in one generated header.
set(ORVANE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the program")
set(ORVANE_BUILD_NUMBER "1" CACHE STRING "Build number of the program (a whole number)")
set(ORVANE_GIT_COMMIT "" CACHE STRING "Source revision id; empty: read from git when configuring")
set(ORVANE_RELEASE "" CACHE STRING "Optional release text (version+build) for update checks")
set(OAUTH_CLIENT_ID "" CACHE STRING "OAuth client id of the sign-in service")
set(HUB_API_BASE_URL "" CACHE STRING "Base URL of the hub API (https, or http to a loopback host)")
set(GENERAL_API_BASE_URL "" CACHE STRING "Base URL of the general API (https, or http to a loopback host)")

if(NOT ORVANE_BUILD_NUMBER MATCHES "^[0-9]+$")
    message(FATAL_ERROR "ORVANE_BUILD_NUMBER must be a whole number, not '${ORVANE_BUILD_NUMBER}'")
endif()
# Leading zeros would make an octal literal.
math(EXPR orvane_build_number "${ORVANE_BUILD_NUMBER}" OUTPUT_FORMAT DECIMAL)

set(orvane_git_commit "${ORVANE_GIT_COMMIT}")
if(orvane_git_commit STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=8 HEAD
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE orvane_git_commit OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE orvane_git_result ERROR_QUIET)
        if(NOT orvane_git_result EQUAL 0)
            set(orvane_git_commit "")
        endif()
    endif()
    if(orvane_git_commit STREQUAL "")
        set(orvane_git_commit "unknown")
    endif()
endif()

configure_file("${CMAKE_CURRENT_LIST_DIR}/build_config.h.in"
    "${CMAKE_CURRENT_BINARY_DIR}/generated/build_info/build_config.h" @ONLY)
target_include_directories(orvane_core PUBLIC "${CMAKE_CURRENT_BINARY_DIR}/generated")
