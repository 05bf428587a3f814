# Shared build helpers.

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order.
function(garagio_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# garagio_add_test(NAME name SOURCES ... LIBS ... [ENV var=value] [BOTH_BACKENDS])
# One GoogleTest program; each of its tests becomes a CTest test. BOTH_BACKENDS: the program's
# tests run a second time against the database server (named "server.<test>", with
# GARAGIO_TEST_BACKEND=server; tests/support/TestServer.h).
function(garagio_add_test)
  cmake_parse_arguments(T "BOTH_BACKENDS" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE GARAGIO_TEST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                                GARAGIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # ENV takes one variable (var=value); without it the test gets no ENVIRONMENT property at all.
  set(properties TIMEOUT 300)
  if(T_ENV)
    list(APPEND properties ENVIRONMENT "${T_ENV}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if(T_BOTH_BACKENDS)
    if(T_ENV)
      message(FATAL_ERROR "${T_NAME}: BOTH_BACKENDS takes no ENV")
    endif()
    target_link_libraries(${T_NAME} PRIVATE garagio_test_server)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX server.
                         PROPERTIES TIMEOUT 300 ENVIRONMENT GARAGIO_TEST_BACKEND=server)
  endif()
endfunction()

# garagio_export_headers(TARGET PREFIX)
# Makes the headers of the current folder visible to TARGET and its users as "PREFIX/Name.h", and
# nothing else: each library gets an include folder of its own in the build tree holding one link,
# PREFIX, to its source folder. A layer sees only the headers of the libraries it links.
function(garagio_export_headers target prefix)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${prefix} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
