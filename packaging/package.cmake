# Install rules and the Debian package (cpack -G DEB), included by the
# top-level CMakeLists.txt after GNUInstallDirs.

# The maintainer address is a placeholder until the project has a mail domain.
set(ZENFOLD_PLACEHOLDER "zenfold developers <zenfold@localhost>")
set(ZENFOLD_MAINTAINER "${ZENFOLD_PLACEHOLDER}" CACHE STRING
    "Maintainer of the Debian package, as: Name <address>")

install(TARGETS zenfold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Completion for bash, one script for both companion commands, under each
# command's name in the folder bash-completion loads completions from.
foreach(command IN ITEMS zenfold-with zenfold-tables)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/zenfold.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${command})
endforeach()

# Install rules for companion commands come before this file; what they need
# (python3, say) they put in CPACK_DEBIAN_PACKAGE_DEPENDS, which is kept.
set(zenfold_depends ${CPACK_DEBIAN_PACKAGE_DEPENDS})

# Manual pages (every docs/*.1 and docs/*.5, each in the section its name
# ends in) and the changelog are installed compressed by
# gzip -9n, which leaves out name and time stamp so that every build gives the
# same bytes; without gzip they are installed as they are. Installed without
# a component, a file is the package zenfold's; else the component's.
# zenfold_compressed_copy is the file installed, for another folder too.
find_program(ZENFOLD_GZIP gzip)
set(zenfold_compressed "")
function(zenfold_install_compressed source name destination)
  set(component "")
  if(ARGC GREATER 3)
    set(component COMPONENT ${ARGV3})
  endif()
  if(ZENFOLD_GZIP)
    set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${ZENFOLD_GZIP} -9nf ${copy}
      DEPENDS ${source} VERBATIM)
    install(FILES ${copy}.gz DESTINATION ${destination} ${component})
    set(zenfold_compressed ${zenfold_compressed} ${copy}.gz PARENT_SCOPE)
    set(zenfold_compressed_copy ${copy}.gz PARENT_SCOPE)
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name} ${component})
    set(zenfold_compressed_copy ${source} PARENT_SCOPE)
  endif()
endfunction()

file(GLOB zenfold_manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.1 ${PROJECT_SOURCE_DIR}/docs/*.5)
foreach(page IN LISTS zenfold_manual_pages)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\." "" section ${name})
  zenfold_install_compressed(${page} ${name} ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The changelog's entries are signed with the placeholder address; the
# package's copy is signed by its maintainer. Its newest entry names the
# version being built.
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
if(NOT changelog MATCHES "^zenfold \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry for version "
                      "${PROJECT_VERSION}: add one on top")
endif()
string(REPLACE "${ZENFOLD_PLACEHOLDER}" "${ZENFOLD_MAINTAINER}" changelog "${changelog}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog CONTENT "${changelog}" @ONLY)
zenfold_install_compressed(${PROJECT_BINARY_DIR}/packaging/changelog changelog ${CMAKE_INSTALL_DOCDIR})
set(zenfold_changelog ${zenfold_compressed_copy})
# libzenfold(3) goes with the headers, in the package libzenfold-dev.
zenfold_install_compressed(${PROJECT_SOURCE_DIR}/docs/libzenfold.3 libzenfold.3 ${CMAKE_INSTALL_MANDIR}/man3
                           libzenfold-dev)
add_custom_target(zenfold_compressed_docs ALL DEPENDS ${zenfold_compressed})

# The copyright file in Debian's machine-readable format, its licence text
# taken from LICENSE (indented by one space, blank lines as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(ZENFOLD_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\nPermission" "Permission" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " ZENFOLD_LICENSE_TEXT " ${license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# lintian: the maintainer address is overridden, in the control file and
# the changelog, when it has no mail domain (as the placeholder has none).
# (The table files' national encodings are zenfold-data's:
# data-package.cmake.)
if(ZENFOLD_MAINTAINER MATCHES "<([^>]*@(localhost[^>]*|[^.>]*))>")
  set(zenfold_placeholder_address ${CMAKE_MATCH_1})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in
                 ${PROJECT_BINARY_DIR}/packaging/lintian-overrides @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zenfold)
endif()

find_program(ZENFOLD_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(CPACK_PACKAGE_NAME zenfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZENFOLD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZENFOLD_MAINTAINER}")
# Each package's description begins with a summary line of its own: CPack
# would put this one before every package's (IGNORE counts as false there).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY IGNORE)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}
zenfold reads text from standard input and replaces each character listed in
zenkaku.def by its one or two replacement characters from hankaku.def,
writing every other character back unchanged. Output lines end in CR LF and
two line ends close the output, unless ZENFOLD_LINE_ENDS=keep asks for the
bytes as they were. It reads UTF-8, Shift_JIS, EUC-JP and other encodings.
Ready-made tables convert full-width ASCII, signs and katakana to half-width,
ASCII to full-width, and hiragana and katakana into each other. With them,
zenfold-with converts files, to standard output or in place, in the
locale's encoding or one it tells from the text (UTF-8, Shift_JIS,
EUC-JP), keeping every other byte, and zenfold-tables builds and checks
tables of one's own.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The table sets are the package zenfold-data's (data-package.cmake), and
# every package that reads them depends on it.
set(zenfold_data_depends "zenfold-data (= ${PROJECT_VERSION})")
if(ZENFOLD_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${zenfold_data_depends} ${zenfold_depends})
else()
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${zenfold_data_depends} libc6 ${zenfold_depends})
endif()
# What cpack reads before it packs (CPACK_PROJECT_CONFIG_FILE).
set(zenfold_cpack_config "")
# A cross build (cmake/cross.cmake) makes packages for its target, whose
# dependencies dpkg-shlibdeps finds in the target's libc6 and libstdc++6
# (multiarch packages: dpkg --add-architecture arm64; apt-get install
# libc6:arm64 libstdc++6:arm64).
if(CMAKE_CROSSCOMPILING AND ZENFOLD_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZENFOLD_ARCH})
  string(APPEND zenfold_cpack_config "set(ENV{DEB_HOST_ARCH} ${ZENFOLD_ARCH})\n")
endif()
# The packages libzenfold1 and libzenfold-dev beside zenfold.
include(${PROJECT_SOURCE_DIR}/packaging/library-package.cmake)
# zenfold-data, the table sets, which the others depend on.
include(${PROJECT_SOURCE_DIR}/packaging/data-package.cmake)
# python3-zenfold, where the Python module is built.
include(${PROJECT_SOURCE_DIR}/packaging/python-package.cmake)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/cpack-project.cmake CONTENT "${zenfold_cpack_config}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cpack-project.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
