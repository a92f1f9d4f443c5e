# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS). CMake 3.25 writes the
# -dbgsym package's md5sums with the staging folder's absolute paths, so dpkg --verify cannot check
# it, and leaves it without a documentation folder. This rebuilds it as Debian's own tools make
# one: paths relative to the root, debug files not executable, /usr/share/doc/<name> a link to the
# program package's folder (which holds the copyright and changelog; the package depends on it).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "/([^/]+)-dbgsym_[^/]*\\.ddeb$")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(tree "${package}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE debug_files RELATIVE "${tree}" "${tree}/usr/lib/debug/*")
    set(sums "")
    foreach(file IN LISTS debug_files)
        file(CHMOD "${tree}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${name}" "${tree}/usr/share/doc/${name}-dbgsym" SYMBOLIC)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${package}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
