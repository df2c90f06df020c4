# Every target of the project calls this, so the warning set is one place.
function(vk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
