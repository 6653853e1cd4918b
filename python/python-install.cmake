# Installing the package zenfold, the component python3-zenfold. Its folder
# is ZENFOLD_PYTHON_DIR under the prefix, or where Debian's python3 looks
# for the prefix installed to, chosen when installing: lib/python3/dist-packages
# under a prefix that ends in /usr (/usr itself, and the Debian package's),
# lib/python3.X/dist-packages under another (/usr/local). The sets and
# zenfold-tables' package are the zenfold package's, in share/zenfold.

set(ZENFOLD_PYTHON_DIR "" CACHE STRING
    "The folder under the prefix that the Python package zenfold is installed into (empty: as Debian's python3 has it)")
if(ZENFOLD_PYTHON_DIR)
  set(zenfold_python_destination ${ZENFOLD_PYTHON_DIR}/zenfold)
  set(zenfold_python_depth ${ZENFOLD_PYTHON_DIR}/zenfold)
else()
  install(CODE "if(CMAKE_INSTALL_PREFIX MATCHES \"/usr/?$\")
  set(zenfold_python_dir lib/python3/dist-packages)
else()
  set(zenfold_python_dir lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages)
endif()" COMPONENT python3-zenfold)
  set(zenfold_python_destination "\${zenfold_python_dir}/zenfold")
  set(zenfold_python_depth lib/python3/dist-packages/zenfold) # either folder is as deep
endif()

# _where.py of the installed copy: the sets and modules relative to it.
if(IS_ABSOLUTE ${CMAKE_INSTALL_DATADIR})
  set(zenfold_python_data ${CMAKE_INSTALL_DATADIR}/zenfold)
else()
  file(RELATIVE_PATH zenfold_python_data /prefix/${zenfold_python_depth} /prefix/${CMAKE_INSTALL_DATADIR}/zenfold)
endif()
zenfold_where(${CMAKE_CURRENT_BINARY_DIR}/install/_where.py ${zenfold_python_data}/tables ${zenfold_python_data})

install(TARGETS zenfold_python LIBRARY DESTINATION ${zenfold_python_destination} COMPONENT python3-zenfold)
list(TRANSFORM zenfold_python_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/zenfold/ OUTPUT_VARIABLE zenfold_python_files)
install(FILES ${zenfold_python_files} ${CMAKE_CURRENT_BINARY_DIR}/install/_where.py
        DESTINATION ${zenfold_python_destination} COMPONENT python3-zenfold)
