# `make install` (cmake --install): what a C++ program needs to embed libvareru.
#   include/vareru/<layer>/*.h      the headers, as the sources include them ("model/diz.h")
#   lib/libvareru_<layer>.a         one static library per layer
#   lib/cmake/Vareru/               find_package(Vareru) gives the target vareru::vareru
#   lib/pkgconfig/vareru.pc         pkg-config --cflags --libs vareru
#   share/vareru/machine.reg        the machine-wide registry defaults (installed by src/)
# examples/embed builds against it; CI builds and runs it from a staging prefix.
include(CMakePackageConfigHelpers)

set(VARERU_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vareru)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vareru
        FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/src/generated/build_info.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vareru/generated)

# Every layer as vareru::<layer>, and the whole engine as vareru::vareru.
set(VARERU_STATIC_LAYERS "")
foreach(target ${VARERU_LAYER_TARGETS})
  string(REGEX REPLACE "^vareru_" "" layer ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${layer})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    list(APPEND VARERU_STATIC_LAYERS ${layer})
  endif()
endforeach()
set_target_properties(vareru_lib PROPERTIES EXPORT_NAME vareru)
install(TARGETS ${VARERU_LAYER_TARGETS} vareru_lib EXPORT VareruTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vareru)
install(EXPORT VareruTargets NAMESPACE vareru:: DESTINATION ${VARERU_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VareruConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/VareruConfig.cmake INSTALL_DESTINATION ${VARERU_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VareruConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VareruConfig.cmake ${PROJECT_BINARY_DIR}/VareruConfigVersion.cmake
        DESTINATION ${VARERU_CMAKE_DIR})

# pkg-config: the layers' libraries highest first, as a static link needs them.
set(VARERU_PC_LIBS "")
set(layers ${VARERU_STATIC_LAYERS})
list(REVERSE layers)
foreach(layer ${layers})
  string(APPEND VARERU_PC_LIBS " -lvareru_${layer}")
endforeach()
file(RELATIVE_PATH VARERU_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
configure_file(${PROJECT_SOURCE_DIR}/cmake/vareru.pc.in ${PROJECT_BINARY_DIR}/vareru.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vareru.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
