# How a library of ours shows its headers and picks its per-system files.
#
# Every include names the header's folder from the project's root
# ("ops/files/file_streams.h"). A library lists which of its headers its
# users may include (PUBLIC) and which only its own sources may (PRIVATE);
# each list is a folder of links under the build tree, the only way to reach
# those headers, so that a program cannot even see a header of a library it
# does not link (Qt's among them), nor another library's internals.

# tavrin_headers(<target> [PUBLIC <header>...] [PRIVATE <header>...])
# Headers are named relative to the current source folder.
function(tavrin_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
    file(RELATIVE_PATH source_folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(visibility PUBLIC PRIVATE)
        string(TOLOWER ${visibility} kind)
        set(root ${PROJECT_BINARY_DIR}/headers/${target}/${kind})
        # Made anew at every configure, so that a header taken off the list
        # cannot still be reached through a link left from before.
        file(REMOVE_RECURSE ${root})
        foreach(header IN LISTS arg_${visibility})
            set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
            if(NOT EXISTS ${source})
                message(FATAL_ERROR "${target}: no header ${source_folder}/${header}")
            endif()
            get_filename_component(folder ${root}/${source_folder}/${header} DIRECTORY)
            file(MAKE_DIRECTORY ${folder})
            file(CREATE_LINK ${source} ${root}/${source_folder}/${header} COPY_ON_ERROR SYMBOLIC)
        endforeach()
        if(arg_${visibility})
            if(visibility STREQUAL PUBLIC)
                get_target_property(type ${target} TYPE)
                if(type STREQUAL INTERFACE_LIBRARY)
                    target_include_directories(${target} INTERFACE ${root})
                else()
                    target_include_directories(${target} PUBLIC ${root})
                endif()
            else()
                target_include_directories(${target} PRIVATE ${root})
            endif()
        endif()
    endforeach()
endfunction()

# The private headers of a library, for its tests: link the target
# <target>_internals as well.
function(tavrin_internals_for_tests target)
    add_library(${target}_internals INTERFACE)
    target_include_directories(${target}_internals
        INTERFACE ${PROJECT_BINARY_DIR}/headers/${target}/private)
    target_link_libraries(${target}_internals INTERFACE ${target})
endfunction()

# What differs between the systems lives in files named <name>_posix.cpp and
# <name>_windows.cpp. tavrin_system_sources(<target> <name>...) adds this
# system's file of each; a name with a file for the other system only (a
# Windows-only helper) adds nothing here.
if(WIN32)
    set(TAVRIN_SYSTEM windows)
else()
    set(TAVRIN_SYSTEM posix)
endif()
function(tavrin_system_sources target)
    foreach(name IN LISTS ARGN)
        set(file ${CMAKE_CURRENT_SOURCE_DIR}/${name}_${TAVRIN_SYSTEM}.cpp)
        if(EXISTS ${file})
            target_sources(${target} PRIVATE ${file})
        elseif(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}_posix.cpp
               AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}_windows.cpp)
            message(FATAL_ERROR "${target}: no file ${name}_posix.cpp or ${name}_windows.cpp")
        endif()
    endforeach()
endfunction()

# Code for one processor's instructions lives in files named <name>_x86.cpp
# (chosen at run time inside, where the processor has the instructions) and
# <name>_other.cpp (the portable code alone, for any other processor).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
    set(TAVRIN_CPU x86)
else()
    set(TAVRIN_CPU other)
endif()
function(tavrin_cpu_sources target)
    foreach(name IN LISTS ARGN)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${name}_${TAVRIN_CPU}.cpp)
    endforeach()
endfunction()

# tavrin_instruction_set_sources(<target> <options> <file>...): files built
# for an instruction set the processor may lack (only ever called after a
# check at run time). On mingw, GCC aligns the vector spills of such code to
# 32 bytes on a stack that 64-bit Windows aligns to 16 only; unaligned moves
# make that harmless.
function(tavrin_instruction_set_sources target options)
    if(MINGW)
        list(APPEND options -Wa,-muse-unaligned-vector-move)
    endif()
    foreach(file IN LISTS ARGN)
        target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file}
            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
    endforeach()
endfunction()
