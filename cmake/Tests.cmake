# Unit tests (GoogleTest) and end-to-end tests, run by CTest. Natively the
# system's GoogleTest is used; the Windows build compiles it from the sources
# that Debian's googletest package installs and runs every test under wine in
# a wine prefix of its own.

if(CMAKE_CROSSCOMPILING)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(ZALPRINT_GTEST_MAIN gtest_main)
    set(ZALPRINT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(ZALPRINT_TEST_ENVIRONMENT
        "WINEDEBUG=-all"
        "WINEDLLOVERRIDES=mscoree,mshtml="
        "LC_ALL=ca_ES.UTF-8"
        "WINEPREFIX=${ZALPRINT_WINEPREFIX}")
else()
    find_package(GTest REQUIRED)
    set(ZALPRINT_GTEST_MAIN GTest::gtest_main)
    set(ZALPRINT_TEST_ENVIRONMENT "")
endif()

# The one recorder program of both toolkits: the stand-in for the programs that
# zalprint starts. The unit tests place copies of it (tests/support/suite.h).
add_executable(recorder tests/tools/recorder.cpp)
target_link_libraries(recorder PRIVATE zalprint_warnings)

# The file-size limit of the tests (tests/support/limits.h), for the tests
# that run under wine, which cannot set it themselves.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS tests/support/limits.h)
file(STRINGS tests/support/limits.h ZALPRINT_FILE_SIZE_LIMIT REGEX "file_size_limit = [0-9]+;")
string(REGEX MATCH "[0-9]+" ZALPRINT_FILE_SIZE_LIMIT "${ZALPRINT_FILE_SIZE_LIMIT}")

file(GLOB ZALPRINT_UNIT_TESTS CONFIGURE_DEPENDS tests/unit/*.cpp)
add_executable(zalprint_tests ${ZALPRINT_UNIT_TESTS})
target_link_libraries(zalprint_tests PRIVATE zalcore_seam ${ZALPRINT_GTEST_MAIN}
                      zalprint_warnings)
# The test toolkit (tests/support) is included as "support/...", the fuzz
# targets' checks, which the unit tests replay, as "fuzz/...".
target_include_directories(zalprint_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
target_compile_definitions(zalprint_tests PRIVATE ZALTEST_RECORDER="$<TARGET_FILE:recorder>")
add_dependencies(zalprint_tests recorder)

if(CMAKE_CROSSCOMPILING)
    # The wine prefix is made once, before any test program runs in it; its
    # server runs for the whole test run and is ended after the last test.
    add_test(NAME wine_prefix
             COMMAND ${CMAKE_COMMAND} -E env ${ZALPRINT_TEST_ENVIRONMENT}
                     bash ${CMAKE_SOURCE_DIR}/tests/wine-prefix.sh ${WINE_PROGRAM})
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
    add_test(NAME wine_prefix_stop
             COMMAND ${CMAKE_COMMAND} -E env ${ZALPRINT_TEST_ENVIRONMENT}
                     bash ${CMAKE_SOURCE_DIR}/tests/wine-prefix.sh ${WINE_PROGRAM} stop)
    set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120)
    # On a console of its own: the console tests draw on it, and the fault
    # sweep runs the program on it.
    add_test(NAME unit COMMAND bash ${CMAKE_SOURCE_DIR}/tests/on-console.sh
                               prlimit --fsize=${ZALPRINT_FILE_SIZE_LIMIT} --
                               ${WINE_PROGRAM} $<TARGET_FILE:zalprint_tests> --gtest_brief=0)
    set_tests_properties(unit PROPERTIES FIXTURES_REQUIRED wine
                         ENVIRONMENT "${ZALPRINT_TEST_ENVIRONMENT}" TIMEOUT 600)
    # The program on wine's console, on a pseudo-terminal.
    add_subdirectory(tests/console)
else()
    include(GoogleTest)
    gtest_discover_tests(zalprint_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endif()

# The Python toolkit's own tests: its run limits, on each way it runs a program,
# and its runs released together.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME toolkit_limits
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pylib/limits_test.py)
    set_tests_properties(toolkit_limits PROPERTIES TIMEOUT 120)
    add_test(NAME toolkit_release
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/pylib/release_test.py)
    set_tests_properties(toolkit_release PROPERTIES TIMEOUT 60)
endif()

# The folders of src/ include only the folders below them.
add_test(NAME layers COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh)

# The drivers that run the real program, each folder adding its own tests:
# end-to-end runs against golden documents (e2e), the bad-input table
# (badinput), the document rendered by a real browser (browser), and the
# hand-off through wine's cmd.exe with the document's script in wine's
# JScript (script), the Windows zip installed and checked as its INSTALL.txt
# says (install), and a full disk and concurrent runs (integrity).
foreach(folder e2e badinput browser script install integrity)
    add_subdirectory(tests/${folder})
endforeach()
