# SPDX-License-Identifier: MIT
# A room's include path shows it only the rooms it links (CMakeLists.txt).
# A quoted include is looked for beside the including file first, though,
# where a path up out of its folder ("../native/X11.h") or from the root
# would reach any room: every include of the toolkit names its header from
# the top (toolkit/<room>/...), or one in the file's own folder.
#
#   cmake -DTOOLKIT=<the toolkit folder> -P rooted_includes.cmake
#
# Fails, naming every such include.

cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources RELATIVE ${TOOLKIT} ${TOOLKIT}/*.cpp ${TOOLKIT}/*.h)
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS ${TOOLKIT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(/|([^\"]*/)?\\.\\./)")
    foreach(include IN LISTS includes)
        string(STRIP "${include}" include)
        list(APPEND faults "  toolkit/${source}: ${include}")
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "An include of the toolkit reaches out of its folder by its path; name the header from "
                        "the top, toolkit/<room>/..., where the room's include path decides:\n${faults}")
endif()
