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

# One test program per folder of tests/; each test case runs as its own CTest test, so every
# case starts with the game's globals fresh.
function(murrox_folder_tests name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    # A "*_child.cpp" is a program of its own that a test starts.
    list(FILTER sources EXCLUDE REGEX "_child\\.cpp$")
    if(NOT sources)
        return()
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${MURROX_GAME_FOLDERS} host host_testkit
        GTest::gtest GTest::gmock GTest::gtest_main)
    # Each case runs in its own process. The limit only catches a hang: the longest cases fly
    # the sample's attract loop under the sanitizers, which a slow machine needs minutes for.
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "MURROX_HOST=null" TIMEOUT 600)
endfunction()
