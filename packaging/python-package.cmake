# The Debian package python3-zenfold, the component of that name
# (python/python-install.cmake): the module zenfold for Debian's python3,
# which holds the conversion itself (the static library is linked in) and
# takes the sets from zenfold-data and zenfold-tables' package from zenfold,
# both of the same version. Made where the module is built. Included by
# package.cmake after library-package.cmake, before CPack.

if(NOT TARGET zenfold_python)
  return()
endif()
list(APPEND CPACK_COMPONENTS_ALL python3-zenfold)
set(CPACK_DEBIAN_PYTHON3-ZENFOLD_PACKAGE_NAME python3-zenfold)
set(CPACK_DEBIAN_PYTHON3-ZENFOLD_PACKAGE_SECTION python)
# The extension is built for one Python version (its ABI), as Debian's
# python3 of that version names it; its C and C++ libraries come from
# dpkg-shlibdeps, as for zenfold.
math(EXPR zenfold_python_next "${ZENFOLD_PYTHON_MINOR} + 1")
set(zenfold_python_depends "zenfold (= ${PROJECT_VERSION})" "${zenfold_data_depends}" "python3 (>= 3.${ZENFOLD_PYTHON_MINOR}~)"
    "python3 (<< 3.${zenfold_python_next})")
if(NOT ZENFOLD_DPKG_SHLIBDEPS)
  list(APPEND zenfold_python_depends libc6 libstdc++6)
endif()
string(JOIN ", " CPACK_DEBIAN_PYTHON3-ZENFOLD_PACKAGE_DEPENDS ${zenfold_python_depends})
set(CPACK_DEBIAN_PYTHON3-ZENFOLD_DESCRIPTION "Rewrites full-width and half-width characters by tables (Python 3)
The Python module zenfold converts Python's own strings by zenfold's table
sets: full-width letters, digits, symbols and katakana to half-width and
back (the sound marks joined: ﾃﾞｰﾀ to データ), hiragana to katakana and
back. zen_to_han, han_to_zen, hira_to_kata and kata_to_hira take the flags
Japanese text users know, and zenfold.mojimoji and zenfold.jaconv the width
and kana functions of those libraries under their names and arguments;
convert takes any set, or one built in memory from groups, and bytes in
UTF-8, Shift_JIS, EUC-JP or an encoding it guesses; Converter takes input
in pieces. A str is converted in place of its code units, many times faster
than str.translate, with the GIL released for long texts. Typed: stubs and
py.typed come with it.")

# Bytecode is compiled when the package is installed and removed with it,
# as Debian's Python packages do it.
set(zenfold_python_control ${PROJECT_BINARY_DIR}/packaging/python3-zenfold)
file(WRITE ${zenfold_python_control}/postinst "#!/bin/sh
set -e
if command -v py3compile >/dev/null 2>&1; then
  py3compile -p python3-zenfold
fi
")
file(WRITE ${zenfold_python_control}/prerm "#!/bin/sh
set -e
if command -v py3clean >/dev/null 2>&1; then
  py3clean -p python3-zenfold
else
  dpkg -L python3-zenfold | sed -En -e '/^(.*)\\/(.+)\\.py$/s,,rm \"\\1/__pycache__/\\2\".*,e'
  find /usr/lib/python3/dist-packages/ -type d -name __pycache__ -empty -print0 | xargs --null --no-run-if-empty rmdir
fi
")
set(CPACK_DEBIAN_PYTHON3-ZENFOLD_PACKAGE_CONTROL_EXTRA ${zenfold_python_control}/postinst
    ${zenfold_python_control}/prerm)
set(CPACK_DEBIAN_PYTHON3-ZENFOLD_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${zenfold_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-zenfold COMPONENT python3-zenfold)
if(zenfold_placeholder_address)
  file(WRITE ${zenfold_python_control}/lintian-overrides
       "# The maintainer address is a placeholder until the project has a mail domain.\n"
       "python3-zenfold: bogus-mail-host Maintainer ${zenfold_placeholder_address}\n"
       "python3-zenfold: bogus-mail-host-in-debian-changelog ${zenfold_placeholder_address} *\n")
  install(FILES ${zenfold_python_control}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME python3-zenfold COMPONENT python3-zenfold)
endif()
