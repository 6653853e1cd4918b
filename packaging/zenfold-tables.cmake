# zenfold-tables: the script and its package zenfold_tables. The script finds
# the package by a path relative to its own folder and prints the project
# version; the build writes both into its copies: the one in the build tree
# takes the checkout's package, the installed one share/zenfold/. Included by
# the top-level CMakeLists.txt after GNUInstallDirs.

file(READ ${PROJECT_SOURCE_DIR}/tools/zenfold-tables zenfold_tables_script)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/zenfold-tables)
function(zenfold_tables_copy output modules)
  string(REPLACE "\nmodules = \".\"\nversion = None\n" "\nmodules = \"${modules}\"\nversion = \"${PROJECT_VERSION}\"\n"
                 script "${zenfold_tables_script}")
  if(script STREQUAL zenfold_tables_script)
    message(FATAL_ERROR "tools/zenfold-tables: the lines that set modules and version are not found")
  endif()
  file(GENERATE OUTPUT ${output} CONTENT "${script}" FILE_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
file(RELATIVE_PATH zenfold_tables_installed_modules ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zenfold)
zenfold_tables_copy(${PROJECT_BINARY_DIR}/zenfold-tables ${PROJECT_SOURCE_DIR}/tools)
zenfold_tables_copy(${PROJECT_BINARY_DIR}/install/zenfold-tables ${zenfold_tables_installed_modules})
install(PROGRAMS ${PROJECT_BINARY_DIR}/install/zenfold-tables DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/zenfold_tables DESTINATION ${CMAKE_INSTALL_DATADIR}/zenfold
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${CPACK_DEBIAN_PACKAGE_DEPENDS} "python3")
