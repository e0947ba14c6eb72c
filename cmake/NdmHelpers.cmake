# ndm_deliverable(target): put a program of the tool chain into the PlugIn folder.
function(ndm_deliverable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NDM_PLUGIN_DIR})
endfunction()

# ndm_tests(NAME name SOURCES files... LIBS libs...): one GoogleTest executable, registered with CTest.
# Tests run from their own build folder; TEST_SOURCE_DIR points at the folder holding the test sources
# and fixtures, NDM_SOURCE_DIR at the top of the source tree.
function(ndm_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    NDM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    NDM_PLUGIN_DIR="${NDM_PLUGIN_DIR}")
  gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
