# What a program file carries on Windows: the flag as its icon, a manifest
# and a version block, from one resource script (platform/windows/
# program.rc) that each program's own header fills in. The version is
# project()'s, through vk_version.h. Elsewhere program files carry none of
# it and these do nothing.
#
# vk_program_file(<target> IDENTITY <assembly name> DESCRIPTION <text>
#                 DPI_AWARE <value> DPI_AWARENESS <value> [RESOURCES <rc>])
# gives <target> the script (or <rc>, a script of its own that includes
# it), with a header and a manifest made for it in its own folder of the
# build: its file description, its names, the DPI awareness its manifest
# declares (DPI_AWARE for the systems before Windows 10's version 1607,
# DPI_AWARENESS for those after).
set(VK_PROGRAM_FILE_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/windows)
function(vk_program_file target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 VK "" "IDENTITY;DESCRIPTION;DPI_AWARE;DPI_AWARENESS;RESOURCES" "")
  if(NOT VK_RESOURCES)
    set(VK_RESOURCES ${VK_PROGRAM_FILE_DIR}/program.rc)
  endif()
  set(VK_NAME ${target})
  set(made ${CMAKE_CURRENT_BINARY_DIR}/${target}-program-file)
  configure_file(${VK_PROGRAM_FILE_DIR}/program_file.h.in ${made}/program_file.h @ONLY)
  configure_file(${VK_PROGRAM_FILE_DIR}/program.manifest.in ${made}/program.manifest @ONLY)
  target_sources(${target} PRIVATE ${VK_RESOURCES})
  # The resource compiler looks for the files the script names on the
  # include path too.
  target_include_directories(${target} PRIVATE ${made} ${VK_PROGRAM_FILE_DIR})
  target_link_libraries(${target} PRIVATE vkversion)
  # It does not tell which files it read: a script is made again when any
  # of them changes (for the three DOS programs, any of theirs).
  set_property(SOURCE ${VK_RESOURCES} APPEND PROPERTY OBJECT_DEPENDS
    ${made}/program_file.h ${made}/program.manifest ${VK_PROGRAM_FILE_DIR}/program.rc
    ${VK_PROGRAM_FILE_DIR}/flag.ico ${VK_VERSION_HEADER})
endfunction()

# vk_game_file(<target> <description>): a game program's file, whose
# manifest asks for per-monitor DPI awareness (version 2 where the system
# has it), as SDL's windows expect: the system then never stretches the
# window's picture on a scaled display.
function(vk_game_file target description)
  vk_program_file(${target} IDENTITY Velkaromba.${target} DESCRIPTION "${description}"
    DPI_AWARE true/pm DPI_AWARENESS "PerMonitorV2, PerMonitor")
endfunction()
