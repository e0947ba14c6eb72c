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
  # In the optimised build with debug info, a test program carries line tables only (file and line in
  # backtraces and sanitizer reports, no variable locations): tracking variables through -O2 code makes
  # up a third of the time spent compiling the tests. The programs and libraries keep full debug info.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# With NDM_DATA_FROM set, this build takes the generated data of PlugIn from that build folder instead
# of generating it again: the data does not depend on how the programs are compiled (the sanitizer
# build takes the release build's). ndm_data_from_setup() checks the folder and defines
# data_from_build, which brings that build's data up to date on every build of this one.
function(ndm_data_from_setup)
  if(NOT NDM_DATA_FROM)
    return()
  endif()
  get_filename_component(from ${NDM_DATA_FROM} ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
  set(home "")
  if(EXISTS ${from}/CMakeCache.txt)
    file(STRINGS ${from}/CMakeCache.txt home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
    string(REPLACE "CMAKE_HOME_DIRECTORY:INTERNAL=" "" home "${home}")
  endif()
  if(NOT home STREQUAL PROJECT_SOURCE_DIR)
    message(FATAL_ERROR "NDM_DATA_FROM: ${from} is not a configured build folder of ${PROJECT_SOURCE_DIR}")
  endif()
  if(from STREQUAL CMAKE_BINARY_DIR)
    message(FATAL_ERROR "NDM_DATA_FROM: ${from} is this build folder itself")
  endif()
  set(NDM_DATA_FROM_DIR ${from} CACHE INTERNAL "")
  add_custom_target(data_from_build
    COMMAND ${CMAKE_COMMAND} --build ${from} --target generated_data
    COMMENT "Bringing the generated data of ${from} up to date"
    VERBATIM)
endfunction()

# ndm_data_from_copy(target FILES paths...): the target that copies these files, relative to PlugIn,
# from the other build's PlugIn into this one's once that build has them up to date. The copies keep
# the times to the nanosecond: the saved image of the reading dictionaries holds the times of the
# texts it was built from, and an index older than its text is rebuilt.
function(ndm_data_from_copy target)
  cmake_parse_arguments(D "" "" "FILES" ${ARGN})
  set(commands)
  set(outputs)
  foreach(file ${D_FILES})
    get_filename_component(dir ${NDM_PLUGIN_DIR}/${file} DIRECTORY)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND cp --preserve=timestamps ${NDM_DATA_FROM_DIR}/PlugIn/${file} ${dir}/)
    list(APPEND outputs ${NDM_PLUGIN_DIR}/${file})
  endforeach()
  add_custom_target(${target} ALL ${commands}
    BYPRODUCTS ${outputs}
    COMMENT "Copying ${target} from ${NDM_DATA_FROM_DIR}"
    VERBATIM)
  add_dependencies(${target} data_from_build)
endfunction()

# ndm_cp932_literals(target): the code over CP932 byte strings holds its Japanese literals as CP932
# bytes. This compiles with -fexec-charset=CP932 exactly those sources of the target that need it:
# a source whose text holds a non-ASCII character, or that includes (directly or through other
# headers, by a quoted path from the top of the tree or the generated headers) a header that does.
# The others compile as usual, so that they may use standard headers that the option breaks, such
# as <chrono> (its "µs" has no CP932 form). The ASCII-only files are watched: a Japanese literal
# added to one brings the option in at the next build.
function(ndm_cp932_literals target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    _ndm_holds_non_ascii(${path} needs)
    if(needs)
      set_property(SOURCE ${path} APPEND PROPERTY COMPILE_OPTIONS -finput-charset=UTF-8 -fexec-charset=CP932)
    endif()
  endforeach()
endfunction()

# Whether the file or a header it includes holds a non-ASCII byte; the answers are kept per file.
function(_ndm_holds_non_ascii path result)
  get_property(known GLOBAL PROPERTY "NDM_NON_ASCII_${path}" SET)
  if(known)
    get_property(answer GLOBAL PROPERTY "NDM_NON_ASCII_${path}")
    set(${result} ${answer} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "NDM_NON_ASCII_${path}" FALSE)  # an include cycle ends here
  string(ASCII 128 first_high)
  string(ASCII 255 last_high)
  file(READ ${path} text)
  string(REGEX MATCH "[${first_high}-${last_high}]" high "${text}")
  set(answer FALSE)
  if(high)
    set(answer TRUE)
  else()
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(line ${includes})
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${line}")
      foreach(base ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
        if(EXISTS ${base}/${header})
          _ndm_holds_non_ascii(${base}/${header} header_needs)
          if(header_needs)
            set(answer TRUE)
          endif()
          break()
        endif()
      endforeach()
      if(answer)
        break()
      endif()
    endforeach()
  endif()
  if(NOT answer)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  endif()
  set_property(GLOBAL PROPERTY "NDM_NON_ASCII_${path}" ${answer})
  set(${result} ${answer} PARENT_SCOPE)
endfunction()
