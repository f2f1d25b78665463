# The single-instance service's answers to requests from another program (on the headless
# screen).
velin_add_fuzzer(platform_instance SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_instance_fuzzer.cpp
    LIBS velin::platform INTERNALS velin_platform)
