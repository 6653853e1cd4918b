# libzenfold, shared and static, over the core (included by the top-level
# CMakeLists.txt after the core is defined).
set(ZENFOLD_LIBRARY_SOURCES
  ${PROJECT_SOURCE_DIR}/src/library/table_set.cpp
  ${PROJECT_SOURCE_DIR}/src/library/table_files.cpp
  ${PROJECT_SOURCE_DIR}/src/library/converter.cpp
  ${PROJECT_SOURCE_DIR}/src/library/library_info.cpp
  ${PROJECT_SOURCE_DIR}/src/library/c_options.cpp
  ${PROJECT_SOURCE_DIR}/src/library/c_interface.cpp
  ${PROJECT_SOURCE_DIR}/src/library/named_sets.cpp
  ${PROJECT_SOURCE_DIR}/src/library/c_sets.cpp
  ${PROJECT_SOURCE_DIR}/src/library/c_converter.cpp
  ${PROJECT_SOURCE_DIR}/src/library/buffer_convert.cpp
  ${PROJECT_SOURCE_DIR}/src/library/c_buffers.cpp
  ${PROJECT_SOURCE_DIR}/src/library/c_units.cpp)
# The shared library exports the C interface alone (src/library/exports.map);
# the C++ one is inline in the headers, over it.
set(ZENFOLD_SOVERSION 1)

# <zenfold/version.h>, the headers' version macros, from the project's version.
set(ZENFOLD_GENERATED_INCLUDE ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/include/zenfold/version.h.in ${ZENFOLD_GENERATED_INCLUDE}/zenfold/version.h
               @ONLY)

add_library(zenfold_shared SHARED ${ZENFOLD_LIBRARY_SOURCES})
add_library(zenfold_static STATIC ${ZENFOLD_LIBRARY_SOURCES})
foreach(library IN ITEMS zenfold_shared zenfold_static)
  # (The installed targets name their include folder themselves: packaging/library.cmake.)
  target_include_directories(${library} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                             $<BUILD_INTERFACE:${ZENFOLD_GENERATED_INCLUDE}>)
  target_include_directories(${library} PRIVATE ${ZENFOLD_CORE_INCLUDES} ${PROJECT_SOURCE_DIR}/src/library)
  target_compile_definitions(${library} PRIVATE ZENFOLD_BUILDING_LIBRARY ZENFOLD_VERSION="${PROJECT_VERSION}")
  set_target_properties(${library} PROPERTIES OUTPUT_NAME zenfold POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endforeach()
# The shared library holds the core's objects; the static one too, so that
# it is the one archive a program links.
target_link_libraries(zenfold_shared PRIVATE zenfold_core)
target_sources(zenfold_static PRIVATE $<TARGET_OBJECTS:zenfold_core_objects>)
set_target_properties(zenfold_shared PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ZENFOLD_SOVERSION}
                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/library/exports.map)
target_link_options(zenfold_shared PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/src/library/exports.map
                    -Wl,--no-undefined -Wl,--as-needed)

# Install rules: packaging/library.cmake.
include(${PROJECT_SOURCE_DIR}/packaging/library.cmake)

# Sets by name: the shared library finds them beside its own file, the
# static one beside the executable, either else where this build installs
# them or where the Debian packages do (packed for /usr from a tree
# configured for any prefix: packaging/package.cmake).
target_compile_definitions(zenfold_shared PRIVATE ZENFOLD_SHARED_LIBRARY)
foreach(library IN ITEMS zenfold_shared zenfold_static)
  target_compile_definitions(${library} PRIVATE
                             ZENFOLD_INSTALLED_TABLES="${CMAKE_INSTALL_FULL_DATADIR}/zenfold/tables"
                             ZENFOLD_PACKAGED_TABLES="/usr/${CMAKE_INSTALL_DATADIR}/zenfold/tables")
endforeach()
target_link_libraries(zenfold_shared PRIVATE ${CMAKE_DL_LIBS})
