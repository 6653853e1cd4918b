# The module's tests, under pytest, one test for each file, run on the copy
# of the package in the build tree with the checkout's sets. A cross build's
# module is not one this Python loads, and without pytest there is nothing
# to run them: either way they are left out, with one line saying so.

if(CMAKE_CROSSCOMPILING)
  message(NOTICE "Cross build: the Python module's tests are left out (the host's Python cannot load it)")
  return()
endif()
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest" RESULT_VARIABLE zenfold_no_pytest
                OUTPUT_QUIET ERROR_QUIET)
if(zenfold_no_pytest)
  message(NOTICE "pytest not found for ${Python3_EXECUTABLE}: the Python module's tests are left out "
                 "(to get them on Debian: apt-get install python3-pytest)")
  return()
endif()

set(zenfold_python_test_environment "PYTHONPATH=set:${CMAKE_CURRENT_BINARY_DIR}" "PYTHONDONTWRITEBYTECODE=set:1"
    "ZENFOLD_TABLES=unset:")
# Built with AddressSanitizer, the module needs its runtime loaded first,
# into an interpreter that was not built with it; what Python keeps until it
# exits is no leak of ours.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE zenfold_asan
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND zenfold_python_test_environment "LD_PRELOAD=set:${zenfold_asan}" "ASAN_OPTIONS=set:detect_leaks=0")
endif()

file(GLOB zenfold_python_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.py)
foreach(test IN LISTS zenfold_python_tests)
  get_filename_component(name ${test} NAME_WE)
  string(REGEX REPLACE "^test_" "python_" name ${name})
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${test})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${zenfold_python_test_environment}")
endforeach()
