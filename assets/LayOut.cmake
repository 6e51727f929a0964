# Lays the shipped files into the program folder without losing what the user changed there.
#
#   cmake -DSOURCES=<folder|folder...> -DDEST=<program folder> -DMANIFEST=<file> -P LayOut.cmake
#
# Every file below each source folder goes to the same place below DEST:
# - a file that is missing there is laid out;
# - a file that is still the version shipped last time (the manifest keeps its SHA-256) takes the
#   new shipped version;
# - a file the user changed (settings, [Ports], samples, data) is kept as it is, and said so when
#   a new shipped version is left out for it.
# Placeholders that only keep an empty folder in the repository (.keep) are not laid out. The
# build runs this on every build, so a file missing from DEST comes back at once.
# The manifest lives in the build folder and records the versions shipped.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCES OR NOT DEFINED DEST OR NOT DEFINED MANIFEST)
  message(FATAL_ERROR "LayOut.cmake needs SOURCES, DEST and MANIFEST")
endif()

string(REPLACE "|" ";" SOURCES "${SOURCES}")

# The manifest: one "<sha256> <relative path>" per line.
if(EXISTS "${MANIFEST}")
  file(STRINGS "${MANIFEST}" manifest_lines)
  foreach(line IN LISTS manifest_lines)
    string(REGEX MATCH "^([0-9a-f]+) (.+)$" matched "${line}")
    if(matched)
      set(last_shipped_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

set(new_manifest "")
foreach(source IN LISTS SOURCES)
  file(GLOB_RECURSE shipped RELATIVE "${source}" "${source}/*")
  list(SORT shipped)
  foreach(relative IN LISTS shipped)
    get_filename_component(name "${relative}" NAME)
    if(name STREQUAL ".keep")
      continue()
    endif()
    set(from "${source}/${relative}")
    set(to "${DEST}/${relative}")
    file(SHA256 "${from}" shipped_hash)
    if(NOT EXISTS "${to}")
      get_filename_component(to_folder "${to}" DIRECTORY)
      file(MAKE_DIRECTORY "${to_folder}")
      file(COPY_FILE "${from}" "${to}")
    else()
      file(SHA256 "${to}" present_hash)
      if(present_hash STREQUAL shipped_hash)
        # Already the shipped version.
      elseif(DEFINED last_shipped_${relative} AND present_hash STREQUAL last_shipped_${relative})
        # Untouched since the last build: it takes the new version.
        file(COPY_FILE "${from}" "${to}")
      elseif(NOT DEFINED last_shipped_${relative} OR NOT shipped_hash STREQUAL last_shipped_${relative})
        message(STATUS "Kept ${to}: it was changed in the program folder")
      endif()
    endif()
    string(APPEND new_manifest "${shipped_hash} ${relative}\n")
  endforeach()
endforeach()

file(WRITE "${MANIFEST}" "${new_manifest}")
