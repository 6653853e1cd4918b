# find_package(zenfold) gives two imported targets:
#   zenfold::zenfold         the shared library, libzenfold.so.1
#   zenfold::zenfold_static  the static library, libzenfold.a, for a program
#                            that carries the library in itself
# Both bring the folder of <zenfold/zenfold.h> and <zenfold/zenfold.hpp>.
include("${CMAKE_CURRENT_LIST_DIR}/zenfoldTargets.cmake")
