# The script parser: arbitrary bytes as a script, a line at a time.
velin_add_fuzzer(platform_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_script_fuzzer.cpp
    LIBS velin::platform INTERNALS velin_platform)
