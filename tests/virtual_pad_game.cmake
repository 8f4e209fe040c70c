# trova-la-vilp-virtual-pad: the game's own main() and libraries, as
# trova-la-vilp is built (board/CMakeLists.txt), beside SDL virtual joysticks
# that commands plug in and move (virtual_pad_game.cpp). For the desktop
# tests and the benchmark alone, so included from both; made once.
include_guard(GLOBAL)
qt_add_executable(trova-la-vilp-virtual-pad ${PROJECT_SOURCE_DIR}/board/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/virtual_pad_game.cpp ${CMAKE_CURRENT_LIST_DIR}/virtual_pads.h)
target_include_directories(trova-la-vilp-virtual-pad PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The virtual pads are the unit tests' own (virtual_pads.h), which say a
# misuse through Qt Test.
target_link_libraries(trova-la-vilp-virtual-pad PRIVATE board setup PkgConfig::SDL2 Qt6::Test)
target_compile_definitions(trova-la-vilp-virtual-pad PRIVATE
    VILP_VERSION="${PROJECT_VERSION}"
    VILP_APP_ID="${APP_ID}")
