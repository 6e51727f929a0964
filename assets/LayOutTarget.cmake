# The build step that lays the shipped files into the program folder with LayOut.cmake.
#
#   quarnel_lay_out_target(<target> SOURCES <folder>... DEST <program folder> MANIFEST <file>
#                          [DEPENDS <file or target>...])
#
# The step runs on every build, not only when a shipped file changes, so that a shipped file the
# user deleted from the program folder (Readme.txt, a sample, quarnel.ini to get the defaults back)
# is there again after the next build. It copies only what is missing or still as shipped, and
# keeps what the user changed.
set(QUARNEL_LAY_OUT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LayOut.cmake)

function(quarnel_lay_out_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEST;MANIFEST" "SOURCES;DEPENDS")
  string(REPLACE ";" "|" source_list "${arg_SOURCES}")
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} "-DSOURCES=${source_list}" -DDEST=${arg_DEST} -DMANIFEST=${arg_MANIFEST}
            -P ${QUARNEL_LAY_OUT_SCRIPT}
    DEPENDS ${arg_DEPENDS}
    COMMENT "Laying out the program folder"
    VERBATIM)
endfunction()
