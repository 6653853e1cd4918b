# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS),
# with CPACK_PACKAGE_FILES naming them: adds the Multi-Arch field, which
# CPack does not write, to the control files of libzenfold1 (same: each
# architecture's library installed side by side, its other files the same
# bytes on each) and zenfold-data (foreign: its sets serve a program of any
# architecture). Each such package is unpacked and built again by dpkg-deb.

find_program(zenfold_dpkg_deb dpkg-deb)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(name MATCHES "^libzenfold1_")
    set(multi_arch same)
  elseif(name MATCHES "^zenfold-data_")
    set(multi_arch foreign)
  else()
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${zenfold_dpkg_deb}" --raw-extract "${package}" "${tree}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
  endif()
  file(READ "${tree}/DEBIAN/control" control)
  if(NOT control MATCHES "\nMulti-Arch:")
    string(REPLACE "\nDescription:" "\nMulti-Arch: ${multi_arch}\nDescription:" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()
  execute_process(COMMAND "${zenfold_dpkg_deb}" --root-owner-group -Zxz --build "${tree}" "${package}"
                  RESULT_VARIABLE status OUTPUT_QUIET)
  file(REMOVE_RECURSE "${tree}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot build ${package} again")
  endif()
endforeach()
