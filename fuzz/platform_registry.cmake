# The settings file's parser: parse, write, parse again and compare.
velin_add_fuzzer(registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_fuzzer.cpp
    LIBS velin::platform INTERNALS velin_platform)
