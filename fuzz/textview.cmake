# The lesson view's layout and painting with a real font (fonts-dejavu-core), on the headless
# screen.
velin_add_fuzzer(textview_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/textview_layout_fuzzer.cpp
    LIBS velin::textview)
