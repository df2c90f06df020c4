# Every target of the project calls this, so the warning set is one place.
function(vk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 inlines libstdc++'s string and vector code far enough to
  # report overlaps, bounds and sizes on paths that cannot run ("x" +
  # to_string(n), appending a range that may be empty); GCC 13 no longer
  # does. These checks stay on in every other build type and compiler.
  set(gcc12_o3 $<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>)
  target_compile_options(${target} PRIVATE
    $<${gcc12_o3}:-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overread;-Wno-stringop-overflow>)
  if(VK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
