# Helpers shared by the folders' CMakeLists.txt.
include(GoogleTest)

# Include paths. Code includes headers by folder ("book/book.h"), but no target sees the whole
# tree: each library shows others only its public headers, through links under
# build/include/public/LIBRARY/FOLDER/, and sees its own folder whole through
# build/include/private/LIBRARY/FOLDER. Including another folder's internal header fails to
# compile, so the seams stay where the public headers put them.
set(VELIN_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# velin_public_headers(LIBRARY header.h ...): LIBRARY's public headers, in the current folder.
function(velin_public_headers library)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(public ${VELIN_INCLUDE_ROOT}/public/${library})
    set(private ${VELIN_INCLUDE_ROOT}/private/${library})
    file(REMOVE_RECURSE ${public} ${private})
    file(MAKE_DIRECTORY ${public}/${folder} ${private})
    foreach(header IN LISTS ARGN)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
            message(FATAL_ERROR "${library}: no public header ${folder}/${header}")
        endif()
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${public}/${folder}/${header} SYMBOLIC)
    endforeach()
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${private}/${folder} SYMBOLIC)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${library} INTERFACE ${public})
    else()
        target_include_directories(${library} PUBLIC ${public} PRIVATE ${private})
    endif()
endfunction()

# velin_see_internals(TARGET LIBRARY ...): TARGET, a test, benchmark or fuzzer of those libraries,
# sees their folders whole; tests and fuzzers also see tests/ and fuzz/ for their own helpers.
function(velin_see_internals target)
    foreach(library IN LISTS ARGN)
        target_include_directories(${target} PRIVATE ${VELIN_INCLUDE_ROOT}/private/${library})
    endforeach()
endfunction()
set(VELIN_TEST_INCLUDE ${VELIN_INCLUDE_ROOT}/testing)
file(MAKE_DIRECTORY ${VELIN_TEST_INCLUDE})
foreach(folder tests fuzz)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${VELIN_TEST_INCLUDE}/${folder} SYMBOLIC)
endforeach()

# velin_add_test(NAME LABEL label... SOURCES a.cpp ... LIBS lib ... [INTERNALS lib ...])
# One GoogleTest executable whose cases are registered with CTest under the labels,
# so that `ctest -L book` runs one folder's tests alone. INTERNALS: libraries whose internal
# headers the test includes.
function(velin_add_test name)
    cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;LIBS;INTERNALS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${VELIN_TEST_INCLUDE})
    velin_see_internals(${name} ${ARG_INTERNALS})
    target_compile_definitions(${name} PRIVATE
        VELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # A test that hangs fails after two minutes instead of holding CI up.
    gtest_discover_tests(${name}
        PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 120
        DISCOVERY_TIMEOUT 60)
endfunction()

# velin_add_fuzzer(NAME SOURCES a.cpp ... LIBS lib ... [INTERNALS lib ...])
# The fuzz build (VELIN_FUZZ) makes NAME, a libFuzzer target. Every other build makes
# fuzz_replay_NAME instead: the same LLVMFuzzerTestOneInput behind a small driver that runs each
# file of fuzz/regressions/NAME/ and fuzz/corpus/NAME/ through it, registered with CTest under the
# label `fuzz`, so that a kept crash input fails the ordinary test run.
function(velin_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INTERNALS" ${ARGN})
    if(VELIN_FUZZ)
        set(target ${name})
        add_executable(${target} ${ARG_SOURCES})
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        set_property(GLOBAL APPEND PROPERTY VELIN_FUZZERS ${name})
    else()
        set(target fuzz_replay_${name})
        add_executable(${target} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        add_test(NAME fuzz_replay_${name}
            COMMAND ${target} ${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}
                ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
        set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz TIMEOUT 120)
    endif()
    target_include_directories(${target} PRIVATE ${VELIN_TEST_INCLUDE})
    velin_see_internals(${target} ${ARG_INTERNALS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

# velin_add_bench(NAME SOURCES a.cpp ... LIBS lib ... [INTERNALS lib ...])
function(velin_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INTERNALS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    velin_see_internals(${name} ${ARG_INTERNALS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE VELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY VELIN_BENCHES ${name})
endfunction()
