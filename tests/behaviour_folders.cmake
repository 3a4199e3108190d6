# SPDX-License-Identifier: MIT
# A behaviour folder of the tests (picture/, cycle/, e2e/, soak/, ...)
# includes its own files, the program's and the support rooms (support/,
# tests/support/, tests/desktop/ and tests/checks/), never another behaviour
# folder's: what two folders share belongs in a support room, and a support
# room includes none of them.
#
#   cmake -DTESTS=<the tests folder> -P behaviour_folders.cmake
#
# Fails, naming every such include, when a folder breaks the rule.

cmake_minimum_required(VERSION 3.25)

set(support_rooms support desktop checks)

file(GLOB_RECURSE sources RELATIVE ${TESTS} ${TESTS}/*.cpp ${TESTS}/*.h)
set(faults "")
foreach(source IN LISTS sources)
    if(NOT source MATCHES "^([^/]+)/")
        continue()
    endif()
    set(folder ${CMAKE_MATCH_1})
    get_filename_component(here ${source} DIRECTORY)
    file(STRINGS ${TESTS}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(include IN LISTS includes)
        if(NOT include MATCHES "([\"<])([^\">]+)[\">]")
            continue()
        endif()
        set(quoted ${CMAKE_MATCH_1})
        set(path ${CMAKE_MATCH_2})
        # Where the compiler finds it: a quoted name beside the file first,
        # then from the top of the tree.
        if(quoted STREQUAL "\"" AND (path MATCHES "^\\." OR EXISTS ${TESTS}/${here}/${path}))
            cmake_path(SET path NORMALIZE "tests/${here}/${path}")
        else()
            cmake_path(SET path NORMALIZE "${path}")
        endif()
        if(NOT path MATCHES "^tests/([^/]+)/")
            continue() # not in a folder of the tests
        endif()
        set(included ${CMAKE_MATCH_1})
        # A support room sees only the support rooms.
        if(included IN_LIST support_rooms OR (included STREQUAL folder AND NOT folder IN_LIST support_rooms))
            continue()
        endif()
        string(STRIP "${include}" include)
        list(APPEND faults "  tests/${source}: ${include}")
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "A folder of the tests includes a behaviour folder other than its own; move what "
                        "they share into a support room:\n${faults}")
endif()
