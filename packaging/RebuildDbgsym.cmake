# SPDX-License-Identifier: MIT
# Run by CPack after it has made the packages: makes the -dbgsym package
# again with dpkg-deb from the files CPack staged for it. CPack's own lists
# the build folder's paths in its md5sums and leaves the debug files
# executable; this one has package paths, plain file modes, and the doc
# folder link to the main package that Debian's debug packages carry.
find_program(DPKG_DEB dpkg-deb REQUIRED)
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "-dbgsym_[^/]*\\.ddeb$")
if(NOT CPACK_PACKAGE_FILES)
    return()
endif()
set(staged "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-dbgsym")
set(root "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-root")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}/DEBIAN" "${root}/usr/share/doc")
file(COPY "${staged}/usr" DESTINATION "${root}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${root}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym" SYMBOLIC)
file(COPY "${staged}/control" DESTINATION "${root}/DEBIAN"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
list(SORT files)
set(md5sums "")
foreach(file IN LISTS files)
    if(NOT IS_SYMLINK "${root}/${file}")
        file(MD5 "${root}/${file}" sum)
        string(APPEND md5sums "${sum}  ${file}\n")
    endif()
endforeach()
file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")

execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build "${root}" ${CPACK_PACKAGE_FILES}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
