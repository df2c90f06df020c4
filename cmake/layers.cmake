# vk_layer(<target> <folder> <below> <sources...>) makes one layer's library
# of a game program: its own folder (relative to the calling directory) is on
# the include path of what links it, and it links the layers below it, so a
# layer sees only its own headers and those of the layers under it, and one
# that included a header from above would not compile.
function(vk_layer target folder below)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  target_link_libraries(${target} PUBLIC ${below})
  vk_warnings(${target})
endfunction()
