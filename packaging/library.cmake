# Install rules of libzenfold: the shared library (component libzenfold1),
# and what a program is built with (component libzenfold-dev): the headers,
# the static library, the libzenfold.so link, zenfold.pc for pkg-config and
# the CMake package, so that find_package(zenfold) gives zenfold::zenfold.
# Included at the end of cmake/library.cmake, before the other install rules.

# The libraries go to Debian's multiarch folder (lib/x86_64-linux-gnu) for
# any prefix, as Debian's own packages do: GNUInstallDirs takes it only for
# the prefix /usr and never in a cross build, and the package is installed
# under /usr from a tree configured for /usr/local. -DCMAKE_INSTALL_LIBDIR
# chooses another folder.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND EXISTS /etc/debian_version)
  set(zenfold_multiarch ${CMAKE_LIBRARY_ARCHITECTURE})
  find_program(ZENFOLD_DPKG_ARCHITECTURE dpkg-architecture)
  if(CMAKE_CROSSCOMPILING AND ZENFOLD_ARCH AND ZENFOLD_DPKG_ARCHITECTURE)
    # The cross compiler's triplet is not always the multiarch name (i686
    # against i386-linux-gnu).
    execute_process(COMMAND ${ZENFOLD_DPKG_ARCHITECTURE} -a${ZENFOLD_ARCH} -qDEB_HOST_MULTIARCH
                    OUTPUT_VARIABLE zenfold_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(zenfold_multiarch)
    set(CMAKE_INSTALL_LIBDIR lib/${zenfold_multiarch} CACHE PATH "Object code libraries (lib/${zenfold_multiarch})")
  endif()
endif()
include(GNUInstallDirs)

# find_package(zenfold) names the shared library zenfold::zenfold; a program
# that carries the library in itself links zenfold::zenfold_static instead.
set_target_properties(zenfold_shared PROPERTIES EXPORT_NAME zenfold)
set_target_properties(zenfold_static PROPERTIES EXPORT_NAME zenfold_static)

# The shared library is not executable (0644), as Debian wants it; its link
# libzenfold.so is only for building, and goes with the headers.
install(TARGETS zenfold_shared EXPORT zenfoldTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzenfold1 NAMELINK_COMPONENT libzenfold-dev
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zenfold_static EXPORT zenfoldTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzenfold-dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The C header with its version macros, and the C++ headers over it.
set(zenfold_headers zenfold.h zenfold.hpp error.hpp units.hpp table_set.hpp converter.hpp)
list(TRANSFORM zenfold_headers PREPEND ${PROJECT_SOURCE_DIR}/include/zenfold/)
install(FILES ${zenfold_headers} ${ZENFOLD_GENERATED_INCLUDE}/zenfold/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zenfold COMPONENT libzenfold-dev)

include(CMakePackageConfigHelpers)
set(zenfold_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zenfold)
install(EXPORT zenfoldTargets NAMESPACE zenfold:: DESTINATION ${zenfold_cmake_dir} COMPONENT libzenfold-dev)
# Any 0.x from this one on: the library keeps its interface while its
# soname is libzenfold.so.1.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/zenfoldConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zenfoldConfig.cmake
        ${PROJECT_BINARY_DIR}/packaging/zenfoldConfigVersion.cmake
        DESTINATION ${zenfold_cmake_dir} COMPONENT libzenfold-dev)

# zenfold.pc names the folders under the prefix of the installation itself
# (/usr in the package, --prefix for cmake --install), so it is written when
# installing; the rest of it now.
foreach(folder IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${folder}}")
    set(zenfold_pc_${folder} "${CMAKE_INSTALL_${folder}}")
  else()
    set(zenfold_pc_${folder} "\${prefix}/${CMAKE_INSTALL_${folder}}")
  endif()
endforeach()
set(prefix "@prefix@")
configure_file(${PROJECT_SOURCE_DIR}/packaging/zenfold.pc.in ${PROJECT_BINARY_DIR}/packaging/zenfold.pc.in @ONLY)
unset(prefix)
install(CODE "set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/packaging/zenfold.pc.in\" \"${PROJECT_BINARY_DIR}/packaging/zenfold.pc\" @ONLY)"
  COMPONENT libzenfold-dev)
install(FILES ${PROJECT_BINARY_DIR}/packaging/zenfold.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT libzenfold-dev)
