# Shared helpers for the per-subsystem CMakeLists.

include(GNUInstallDirs)

# add_proj_library(name sources...): a subsystem library, aliased proj::name.
# Its public headers live in include/<name>/ and are included everywhere as
# "<name>/HEADER.hpp"; the headers beside its sources are its internals,
# included by bare name from the library itself and from its own tests only.
# Nothing else can reach them: the build holds the walls between libraries.
function(add_proj_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(proj::${name} ALIAS ${name})
endfunction()

# add_proj_test(name LABEL label SOURCES ... LIBS ...): a GoogleTest unit test
# binary whose cases are registered with CTest under the given label.
function(add_proj_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    TEST_PREFIX "${T_LABEL}."
    PROPERTIES LABELS "${T_LABEL}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# add_golden_tests(program LABEL label DIR dir): one CTest test per case
# folder below `dir`. Each case folder holds
#   input/            files copied into a fresh working directory
#   expected/         every file the directory must hold after the run
#   stdout, stderr    expected standard output and error (absent = empty)
#   status            expected exit status, or "abort" for SIGABRT (absent = 0)
#   args              optional command-line arguments, one per line
# The program runs in the fresh directory; everything is compared byte for byte.
function(add_golden_tests program)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(G "" "LABEL;DIR" "" ${ARGN})
  file(GLOB cases LIST_DIRECTORIES true "${G_DIR}/*")
  foreach(case ${cases})
    if(IS_DIRECTORY "${case}")
      get_filename_component(case_name "${case}" NAME)
      add_test(NAME "${G_LABEL}.golden.${case_name}"
        COMMAND bash "${PROJECT_SOURCE_DIR}/tests/golden.sh" $<TARGET_FILE:${program}> "${case}")
      set_tests_properties("${G_LABEL}.golden.${case_name}" PROPERTIES LABELS "${G_LABEL};e2e" TIMEOUT 120)
    endif()
  endforeach()
endfunction()

# add_scenario_driver(name LABEL label SOURCE src LIBS ...): a small test
# program that runs one scenario per process (named by the golden case's
# args file), with its golden cases from tests/golden of the calling folder.
# For library behaviour that only a whole process shows: the records a fatal
# condition writes, the plain stop, the failure report and abort.
function(add_scenario_driver name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(D "" "LABEL;SOURCE" "LIBS" ${ARGN})
  add_executable(${name} ${D_SOURCE})
  target_link_libraries(${name} PRIVATE ${D_LIBS})
  add_golden_tests(${name} LABEL ${D_LABEL} DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/golden)
endfunction()

# add_cli_tests(program LABEL label): the command-line manners every program
# shares, as three tests <label>.cli.<program>.{help,version,bad} (runner
# tests/cli.sh): --help succeeds and names the program, --version prints
# "<program> (tcrecon) <project version>", and an unknown argument prints the
# usage on standard error, ends with status 2 and leaves the directory alone.
# `program` is a target, built or imported (a script run in place).
function(add_cli_tests program)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(C "" "LABEL" "" ${ARGN})
  foreach(check help version bad)
    add_test(NAME "${C_LABEL}.cli.${program}.${check}"
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/cli.sh" ${check} $<TARGET_FILE:${program}>
              ${program} ${PROJECT_VERSION})
    set_tests_properties("${C_LABEL}.cli.${program}.${check}" PROPERTIES
      LABELS "${C_LABEL};e2e" TIMEOUT 60)
  endforeach()
endfunction()

# ---- Installation -----------------------------------------------------------
# `cmake --install build --prefix P` gives P/bin (programs and tools),
# P/lib (libtcrecon_<lib>.a, the CMake package in lib/cmake/tcrecon and
# lib/pkgconfig/tcrecon-<lib>.pc), P/include/tcrecon/<lib>/ (public headers,
# included as "<lib>/NAME.hpp") and P/share/man/man1. cmake/ProjInstall.cmake
# writes the package files once every library has been declared.

# Every installed header sits below this folder; it is the include directory
# of the installed targets.
set(PROJ_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/tcrecon")

# proj_public_headers(lib HEADERS...): installs library `lib` for use outside
# the build, as tcrecon::lib and tcrecon-lib.pc, with its public headers: the
# whole folder lib/include/lib/ when the library has one, otherwise the
# HEADERS listed (paths relative to the library's folder). Internal headers
# are never installed.
function(proj_public_headers lib)
  if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/include/${lib}")
    install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/include/${lib}"
      DESTINATION "${PROJ_INSTALL_INCLUDEDIR}" FILES_MATCHING PATTERN "*.hpp")
  else()
    install(FILES ${ARGN} DESTINATION "${PROJ_INSTALL_INCLUDEDIR}/${lib}")
  endif()
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${PROJ_INSTALL_INCLUDEDIR}>)
  target_compile_features(${lib} INTERFACE cxx_std_20)
  set_target_properties(${lib} PROPERTIES OUTPUT_NAME "tcrecon_${lib}" EXPORT_NAME "${lib}")
  install(TARGETS ${lib} EXPORT tcreconTargets ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
  set_property(GLOBAL APPEND PROPERTY PROJ_INSTALLED_LIBRARIES ${lib})
endfunction()

# proj_static_cxx_runtime(program): links the C++ runtime into a program that
# uses only the standard library. A run of trackplan, stationlists or
# recondecode takes a few milliseconds, and binding the shared C++ runtime at
# start-up took about 0.4 ms of each (measured on --version). Never for a
# program that loads other shared C++ libraries (GDAL, GMT), which would then
# meet a second copy of the runtime, and not under the sanitizers, whose
# runtimes expect the shared one.
function(proj_static_cxx_runtime program)
  if(PROJ_STATIC_CXX_RUNTIME AND NOT PROJ_SANITIZE AND NOT PROJ_FUZZ
     AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# proj_install_program(program [MAN page]): installs a program into bin and
# its section-1 manual page (a file beside the calling CMakeLists) into
# share/man/man1. `program` is a target, or the path of a script run in place.
function(proj_install_program program)
  cmake_parse_arguments(P "" "MAN" "" ${ARGN})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  else()
    install(PROGRAMS ${program} DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
  if(P_MAN)
    install(FILES ${P_MAN} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  endif()
endfunction()
