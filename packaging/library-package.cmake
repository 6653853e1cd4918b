# The Debian packages of libzenfold beside zenfold: libzenfold1, the shared
# library, and libzenfold-dev, what a program is built with, each of them the
# component of that name (packaging/library.cmake). The commands and their
# documents are installed without a component ("Unspecified") and make the
# package zenfold, as before (the tables are zenfold-data's:
# data-package.cmake); the commands hold the core themselves and need no
# libzenfold1. Included by package.cmake before CPack.

if(NOT ZENFOLD_SOVERSION EQUAL 1)
  message(FATAL_ERROR "libzenfold1 and packaging/libzenfold1.symbols are for libzenfold.so.1: "
                      "name the package, its component and its symbols file for the new soname")
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified libzenfold1 libzenfold-dev)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zenfold)
set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_NAME libzenfold1)
set(CPACK_DEBIAN_LIBZENFOLD-DEV_PACKAGE_NAME libzenfold-dev)
set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBZENFOLD-DEV_PACKAGE_SECTION libdevel)
set(zenfold_library_about "libzenfold converts text by a table set: the two definition files of zenfold,
zenkaku.def (what to replace) and hankaku.def (what replaces it), read in
UTF-8, Shift_JIS, EUC-JP or another encoding. A converter takes the text in
pieces of any size and writes every byte that no table character matches as
it was. Any number of sets and converters work at once, in any threads.")
set(CPACK_DEBIAN_LIBZENFOLD1_DESCRIPTION "Rewrites full-width and half-width characters by tables (library)
${zenfold_library_about}

This package holds the shared library.")
set(CPACK_DEBIAN_LIBZENFOLD-DEV_DESCRIPTION
    "Rewrites full-width and half-width characters by tables (development files)
${zenfold_library_about}

This package holds what a program in C or C++ is built with: the headers,
the static library, the files for pkg-config and for CMake's
find_package(zenfold), and the manual page libzenfold(3).")
set(CPACK_DEBIAN_LIBZENFOLD-DEV_PACKAGE_DEPENDS "libzenfold1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBZENFOLD-DEV_PACKAGE_SHLIBDEPS OFF)

# Each package has its copyright file and changelog, and with the placeholder
# maintainer address, overrides for it as zenfold has.
foreach(package IN ITEMS libzenfold1 libzenfold-dev)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${zenfold_changelog}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${package})
  if(zenfold_placeholder_address)
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/${package}.lintian-overrides
         "# The maintainer address is a placeholder until the project has a mail domain.\n"
         "${package}: bogus-mail-host Maintainer ${zenfold_placeholder_address}\n"
         "${package}: bogus-mail-host-in-debian-changelog ${zenfold_placeholder_address} *\n")
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${package}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${package})
  endif()
endforeach()

# libzenfold1's control files: the symbols it exports (written when packing,
# from packaging/libzenfold1.symbols, which gives each name the version that
# brought it); shlibs, for the tools that read no symbols file, with the
# newest of those versions; and the ldconfig trigger.
set(zenfold_control ${PROJECT_BINARY_DIR}/packaging/libzenfold1)
set(zenfold_symbols ${PROJECT_SOURCE_DIR}/packaging/libzenfold1.symbols)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zenfold_symbols})
file(STRINGS ${zenfold_symbols} zenfold_symbol_lines REGEX "^ ")
set(zenfold_newest 0)
foreach(symbol IN LISTS zenfold_symbol_lines)
  string(REGEX MATCH "[^ ]+$" version "${symbol}")
  if(version VERSION_GREATER zenfold_newest)
    set(zenfold_newest ${version})
  endif()
endforeach()
file(WRITE ${zenfold_control}/shlibs "libzenfold ${ZENFOLD_SOVERSION} libzenfold1 (>= ${zenfold_newest})\n")
file(WRITE ${zenfold_control}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_CONTROL_EXTRA ${zenfold_control}/shlibs ${zenfold_control}/triggers)
set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# The symbols control file and the package's dependencies come from the built
# library, by library-control.cmake when cpack runs. (CPack's own run of
# dpkg-shlibdeps would add maintainer scripts that call ldconfig, the
# trigger's work.)
set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_SHLIBDEPS OFF)
find_program(ZENFOLD_DPKG_GENSYMBOLS dpkg-gensymbols)
if(ZENFOLD_DPKG_SHLIBDEPS AND ZENFOLD_DPKG_GENSYMBOLS)
  list(APPEND CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_CONTROL_EXTRA ${zenfold_control}/symbols)
  if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(zenfold_architecture ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE zenfold_architecture
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  foreach(name IN ITEMS control symbols architecture)
    string(APPEND zenfold_cpack_config "set(zenfold_${name} \"${zenfold_${name}}\")\n")
  endforeach()
  string(APPEND zenfold_cpack_config
         "set(zenfold_shlibdeps \"${ZENFOLD_DPKG_SHLIBDEPS}\")\n"
         "set(zenfold_gensymbols \"${ZENFOLD_DPKG_GENSYMBOLS}\")\n"
         "set(zenfold_version \"${PROJECT_VERSION}\")\n"
         "set(zenfold_shared_library \"$<TARGET_FILE:zenfold_shared>\")\n"
         "include(\"${PROJECT_SOURCE_DIR}/packaging/library-control.cmake\")\n")
else()
  set(CPACK_DEBIAN_LIBZENFOLD1_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, ${zenfold_data_depends}")
endif()
