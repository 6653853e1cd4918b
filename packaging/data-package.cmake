# The Debian package zenfold-data, the component of that name: the shipped
# table sets, the same bytes on every architecture (Architecture: all,
# Multi-Arch: foreign), which zenfold, libzenfold1 and python3-zenfold of
# the same version depend on. Included by package.cmake after
# library-package.cmake, before CPack.

install(DIRECTORY ${PROJECT_SOURCE_DIR}/tables/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zenfold/tables
        COMPONENT zenfold-data)
list(APPEND CPACK_COMPONENTS_ALL zenfold-data)
set(CPACK_DEBIAN_ZENFOLD-DATA_PACKAGE_NAME zenfold-data)
set(CPACK_DEBIAN_ZENFOLD-DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_ZENFOLD-DATA_PACKAGE_SECTION text)
set(CPACK_DEBIAN_ZENFOLD-DATA_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_ZENFOLD-DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_ZENFOLD-DATA_DESCRIPTION "Rewrites full-width and half-width characters by tables (table sets)
The table sets of zenfold, zenfold-with, libzenfold and the Python module
zenfold, under /usr/share/zenfold/tables: full-width ASCII, signs and
katakana to half-width, ASCII to full-width, and hiragana and katakana into
each other, each set in UTF-8, Shift_JIS (CP932) and EUC-JP. zenfold-with
and the library find them by name.")

install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${zenfold_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zenfold-data COMPONENT zenfold-data)
# The table files of the cp932 and euc-jp sets are Shift_JIS and EUC-JP
# text by design: the tables are read in the encoding of the text they
# convert, so these sets serve text in those encodings.
set(zenfold_data_overrides "zenfold-data: national-encoding [usr/share/zenfold/tables/*/cp932/*]\n"
                           "zenfold-data: national-encoding [usr/share/zenfold/tables/*/euc-jp/*]\n")
if(zenfold_placeholder_address)
  list(APPEND zenfold_data_overrides
       "# The maintainer address is a placeholder until the project has a mail domain.\n"
       "zenfold-data: bogus-mail-host Maintainer ${zenfold_placeholder_address}\n"
       "zenfold-data: bogus-mail-host-in-debian-changelog ${zenfold_placeholder_address} *\n")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/zenfold-data.lintian-overrides
     "# The table files of the cp932 and euc-jp sets are Shift_JIS and EUC-JP text by design.\n"
     ${zenfold_data_overrides})
install(FILES ${PROJECT_BINARY_DIR}/packaging/zenfold-data.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zenfold-data COMPONENT zenfold-data)

# CPack writes no Multi-Arch field: packaging/multi-arch.cmake adds it to
# the packages built, libzenfold1's (same) and zenfold-data's (foreign).
find_program(ZENFOLD_DPKG_DEB dpkg-deb)
if(ZENFOLD_DPKG_DEB)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/multi-arch.cmake)
endif()
