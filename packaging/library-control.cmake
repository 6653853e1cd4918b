# Read by cpack before it packs (from the CPACK_PROJECT_CONFIG_FILE that
# library-package.cmake writes): what libzenfold1's control files take from
# the built library. zenfold_shlibdeps, zenfold_gensymbols,
# zenfold_shared_library, zenfold_symbols (the symbols file as kept, C++ names
# demangled), zenfold_control (the folder of the control files),
# zenfold_version and zenfold_architecture are set before.

# Depends, as dpkg-shlibdeps finds them; it runs in a source tree, which an
# empty debian/control makes.
set(work "${zenfold_control}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${zenfold_shlibdeps}" -O "${zenfold_shared_library}" WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE why)
if(NOT status EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${zenfold_shared_library}:\n${why}")
endif()
# The sets it finds by name are zenfold-data's.
set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, zenfold-data (= ${zenfold_version})")

# The symbols control file: every name the library exports, mangled, with the
# version the kept file gives it (a name it does not list, the package's).
# .ci/check-symbols fails when the two differ.
execute_process(COMMAND "${zenfold_gensymbols}" -a${zenfold_architecture} -plibzenfold1 -v${zenfold_version}
                        -e${zenfold_shared_library} -I${zenfold_symbols} -O${zenfold_control}/symbols -q
                WORKING_DIRECTORY "${work}" RESULT_VARIABLE status ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-gensymbols failed on ${zenfold_shared_library}:\n${why}")
endif()
