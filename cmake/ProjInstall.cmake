# The package files of the installed libraries: the CMake package config
# with namespaced targets (tcrecon::<lib>), its version file, and one
# pkg-config file per library. Included at the end of the top CMakeLists,
# after every library has called proj_public_headers().
include(CMakePackageConfigHelpers)

set(PROJ_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/tcrecon")

# The version header, as tcrecon::version.
set_target_properties(proj_version PROPERTIES EXPORT_NAME version)
target_include_directories(proj_version INTERFACE $<INSTALL_INTERFACE:${PROJ_INSTALL_INCLUDEDIR}>)
install(TARGETS proj_version EXPORT tcreconTargets)
install(FILES "${PROJECT_BINARY_DIR}/generated/tcrecon/version.hpp"
  DESTINATION "${PROJ_INSTALL_INCLUDEDIR}/tcrecon")

install(EXPORT tcreconTargets NAMESPACE tcrecon:: DESTINATION "${PROJ_INSTALL_CMAKEDIR}")
configure_package_config_file(cmake/tcreconConfig.cmake.in
  "${PROJECT_BINARY_DIR}/package/tcreconConfig.cmake"
  INSTALL_DESTINATION "${PROJ_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/tcreconConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/tcreconConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/tcreconConfigVersion.cmake"
  DESTINATION "${PROJ_INSTALL_CMAKEDIR}")

# pkg-config: the prefix is found from the .pc file's own folder, so the
# files stay right for any `cmake --install --prefix`.
file(RELATIVE_PATH PC_RELATIVE_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" PC_RELATIVE_PREFIX "${PC_RELATIVE_PREFIX}")
get_property(installed GLOBAL PROPERTY PROJ_INSTALLED_LIBRARIES)
foreach(PC_LIB ${installed})
  set(PC_REQUIRES "")
  get_target_property(deps ${PC_LIB} INTERFACE_LINK_LIBRARIES)
  foreach(dep ${deps})
    string(REGEX REPLACE "^proj::" "" dep "${dep}")
    if(dep IN_LIST installed)
      list(APPEND PC_REQUIRES "tcrecon-${dep}")
    endif()
  endforeach()
  list(JOIN PC_REQUIRES ", " PC_REQUIRES)
  configure_file(cmake/tcrecon.pc.in "${PROJECT_BINARY_DIR}/package/tcrecon-${PC_LIB}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/package/tcrecon-${PC_LIB}.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endforeach()

install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The installed package, used from outside: examples/consumer built against a
# scratch prefix. It needs every library and program; a sanitizer build's
# libraries would need the sanitizer runtimes in the consumer too.
set(install_test_needs records recon spline metutil trackplan stationlists recondecode)
set(install_test_ready TRUE)
foreach(t ${install_test_needs})
  if(NOT TARGET ${t})
    set(install_test_ready FALSE)
  endif()
endforeach()
if("tools" IN_LIST PROJ_SUBSYSTEMS AND BUILD_TESTING AND install_test_ready AND NOT PROJ_SANITIZE
   AND NOT PROJ_FUZZ)
  add_test(NAME install.consumer
    COMMAND bash ${PROJECT_SOURCE_DIR}/examples/consumer/install_test.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CXX_COMPILER})
  set_tests_properties(install.consumer PROPERTIES LABELS "install;e2e" TIMEOUT 300)
endif()
