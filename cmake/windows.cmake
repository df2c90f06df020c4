# The Windows build (cmake/toolchain-mingw-w64.cmake). Built on Linux, its
# test programs run under Wine: scripts/windows/wine-run.sh runs each in a
# Wine prefix of this build folder's own, made on first use, so no test
# touches ~/.wine. They run headless; the few that need Wine's desktop on
# an X server run through VK_WINE_X_RUN (vk_wine_x_test).
# MinGW's math.h names M_PI and the other constants only when asked to,
# where glibc's names them for every GNU C++ program.
add_compile_definitions(_USE_MATH_DEFINES)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(VK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/windows/wine-run.sh ${VK_WINE_PREFIX})
  # A Wine session of their own, on an X server of their own, in a prefix
  # that no headless test uses: a session made without a display shows no
  # window, and the headless tests make theirs so.
  set(VK_WINE_X_RUN ${PROJECT_SOURCE_DIR}/scripts/windows/wine-x-session.sh ${CMAKE_BINARY_DIR}/wine-prefix-x)
endif()

# vk_wine_x_test(<name> <program> [arguments...]): a test whose program runs
# through VK_WINE_X_RUN. Such tests share the one prefix, so they run one at
# a time, beside the headless tests.
function(vk_wine_x_test name)
  add_test(NAME ${name} COMMAND ${VK_WINE_X_RUN} ${ARGN})
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK VK_WINE_X_SESSION)
endfunction()
