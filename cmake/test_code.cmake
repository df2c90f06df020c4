# Code that only the tests and benchmarks run (test programs, fixture
# builders, benchmarks) is most of what the project compiles. The folders
# that hold it call vk_test_code() first, which makes every target made
# there or below cheaper to build without checking any less:
# - one translation unit per batch of sources (a unity build), so the test
#   framework's and the fixtures' headers are read once a batch rather than
#   once a file. Sources then share one scope: a file-scope name two of them
#   both define clashes, and the fix is to rename one, or to set
#   SKIP_UNITY_BUILD_INCLUSION on a source that must stand alone;
# - debug information of line tables only (-g1) where the build type asks
#   for debug information: backtraces, sanitizer reports and breakpoints by
#   line still work; -DVK_TEST_DEBUG_INFO=ON gives them full debug
#   information, to step through a test with its variables. With line
#   tables only there are no variables to place, so GCC's tracking of
#   their locations, a quarter of a test file's compile time, is left out;
# - optimisation level 1 where the build type is RelWithDebInfo (what
#   scripts/setup.sh builds): the game code a test runs keeps its own
#   level, so the suite takes no longer, and a test file compiles in a
#   third less time. Release keeps its level for test code too, so the
#   warnings that only a fully optimised build gives (CI builds Release)
#   still see it. The Windows build (cross-compiled, Release) builds test
#   code at level 1 too: the same GCC's fully optimised warnings have seen
#   that code in the Linux build. Benchmarks call
#   vk_test_code(KEEP_OPTIMISATION): they time loops of their own.
# The warnings are the build type's, as for the programs.
option(VK_TEST_DEBUG_INFO "Full debug information for tests, fixtures and benchmarks" OFF)

macro(vk_test_code)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  if(NOT VK_TEST_DEBUG_INFO)
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
    add_compile_options($<$<AND:$<CONFIG:Debug,RelWithDebInfo>,$<CXX_COMPILER_ID:GNU>>:-fno-var-tracking>)
  endif()
  if(NOT "KEEP_OPTIMISATION" IN_LIST ARGN)
    add_compile_options($<$<OR:$<CONFIG:RelWithDebInfo>,$<BOOL:${CMAKE_CROSSCOMPILING}>>:-O1>)
  endif()
endmacro()
