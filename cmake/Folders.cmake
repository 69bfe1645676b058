# A folder's library holds every source of the folder and its subfolders. A folder without
# sources yet becomes an interface library so that the link lines stay the same.
function(murrox_folder_library name)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "/${name}/${ex}$")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    endif()
endfunction()

# One test program per folder of tests/. Each test case runs as its own CTest test (label
# "case"), so a case that fails alone is named alone; and the program runs once whole (label
# "whole", the test "test_<folder>.whole"), every case in order in one process, so that a case
# that leaves state behind for the next one fails too.
function(murrox_folder_tests name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    # A "*_child.cpp" is a program of its own that a test starts.
    list(FILTER sources EXCLUDE REGEX "_child\\.cpp$")
    # The skirmish runner is a program of its own too (tests/CMakeLists.txt); its dump of the
    # world's state also serves the tools' tests.
    list(FILTER sources EXCLUDE REGEX "/tools/(skirmish_run|autopilot)\\.cpp$")
    if(NOT sources)
        return()
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${MURROX_GAME_FOLDERS} host host_testkit
        GTest::gtest GTest::gmock GTest::gtest_main)
    # The limits only catch a hang: the longest cases fly the sample's attract loop or play eight
    # minutes of the skirmish twice under the sanitizers, which a loaded machine needs many
    # minutes for.
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "MURROX_HOST=null" TIMEOUT 1500 LABELS case)
    if(name STREQUAL "tools")
        # Most of this program's time under the sanitizers goes to the sample's long game runs
        # (the skirmish and the title battle) and to the two tables that build a whole damaged
        # tree for each row: each of the three runs whole in a process of its own beside the
        # rest, so that the four parts share the machine.
        set(games "Skirmish*:TitleBattle*")
        murrox_whole_test(test_${name} test_${name}.whole "MURROX_HOST=null"
            --gtest_filter=-${games}:Damages/*:Table/*)
        murrox_whole_test(test_${name} test_${name}.whole.games "MURROX_HOST=null" --gtest_filter=${games})
        murrox_whole_test(test_${name} test_${name}.whole.damages "MURROX_HOST=null" --gtest_filter=Damages/*)
        murrox_whole_test(test_${name} test_${name}.whole.tables "MURROX_HOST=null" --gtest_filter=Table/*)
    else()
        murrox_whole_test(test_${name} test_${name}.whole "MURROX_HOST=null")
    endif()
endfunction()

# A test program run whole as one CTest test of the label "whole", with the environment given
# and, after it, the program's own options (a --gtest_filter, say).
function(murrox_whole_test program test environment)
    add_test(NAME ${test} COMMAND ${program} ${ARGN})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 5400 LABELS whole)
endfunction()
