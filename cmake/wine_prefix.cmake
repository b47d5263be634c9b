# The tests' Wine prefix (PT_WINE_PREFIX), made once before any test runs
# Wine: the test wine_prefix runs "scripts/wine-run PREFIX" with no
# program, which makes the prefix on first use and starts its persistent
# wineserver, and every other test of a directory that includes this file
# requires it as the fixture wine_prefix. ctest runs it first however the
# tests are chosen (ctest -R too); when it fails, ctest runs none of the
# tests that need it and says so, and wine-run's message says which setup
# step failed.
#
#   include(${CMAKE_SOURCE_DIR}/cmake/wine_prefix.cmake)
#   pt_test_without_wine_prefix(NAME...)   tests of the directory that run
#                                          no Wine in the tests' prefix

get_property(pt_wine_prefix_defined GLOBAL PROPERTY PT_WINE_PREFIX_TEST_DEFINED)
if(NOT pt_wine_prefix_defined)
    set_property(GLOBAL PROPERTY PT_WINE_PREFIX_TEST_DEFINED TRUE)
    add_test(NAME wine_prefix COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run ${PT_WINE_PREFIX})
    # wineboot -i on a fresh machine takes a while, more under load.
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 240)
endif()

function(pt_test_without_wine_prefix)
    set_property(DIRECTORY APPEND PROPERTY PT_TESTS_WITHOUT_WINE_PREFIX ${ARGN})
endfunction()

# At the end of the directory, once all its tests exist.
function(pt_require_wine_prefix)
    get_property(tests DIRECTORY PROPERTY TESTS)
    get_property(without DIRECTORY PROPERTY PT_TESTS_WITHOUT_WINE_PREFIX)
    list(REMOVE_ITEM tests wine_prefix ${without})
    if(tests)
        set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} CALL pt_require_wine_prefix)
