# The programs' icon and version information on Windows, compiled into each
# .exe by mingw's resource compiler (windres):
#   tavrin_add_windows_resources(<target> DESCRIPTION <text>)
# DESCRIPTION is the file description Explorer and Task Manager show; the
# product name and version come from the top-level project(). Does nothing
# on other systems, so that it is called without a condition. Included by
# the top-level CMakeLists.txt, where the resource language must be enabled.
if(WIN32)
    enable_language(RC)
endif()

# Who makes the program, as the version information, the installer and
# Apps & features name them.
set(TAVRIN_PUBLISHER "The Tavrin developers")
string(SUBSTRING ${TAVRIN_RELEASE_DATE} 0 4 release_year)
set(TAVRIN_COPYRIGHT "Copyright (C) ${release_year} ${TAVRIN_PUBLISHER}. GPL-3.0-or-later.")
unset(release_year)

# The version as Windows' version information has it: four numbers, the
# missing ones 0 (1.0 is 1 0 0 0); the installer's too.
set(TAVRIN_VERSION_PARTS)
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        list(APPEND TAVRIN_VERSION_PARTS 0)
    else()
        list(APPEND TAVRIN_VERSION_PARTS ${PROJECT_VERSION_${part}})
    endif()
endforeach()

function(tavrin_add_windows_resources target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION" "")
    if(NOT arg_DESCRIPTION)
        message(FATAL_ERROR "tavrin_add_windows_resources(${target}): DESCRIPTION is missing")
    endif()
    get_target_property(TAVRIN_RC_ICON tavrin_program_icon TAVRIN_ICON_FILE)
    get_target_property(TAVRIN_RC_NAME ${target} OUTPUT_NAME)
    if(NOT TAVRIN_RC_NAME)
        set(TAVRIN_RC_NAME ${target})
    endif()
    set(TAVRIN_RC_DESCRIPTION ${arg_DESCRIPTION})
    list(JOIN TAVRIN_VERSION_PARTS "," TAVRIN_RC_VERSION_NUMBERS)

    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # The icon is made by the build: compiled after it, again when it changes.
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
        "${TAVRIN_RC_ICON};${PROJECT_SOURCE_DIR}/packaging/windows/tavrin.manifest")
    add_dependencies(${target} tavrin_program_icon)
endfunction()
