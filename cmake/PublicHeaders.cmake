# dk_public_headers(<library> [BASE <folder>])
#
# Gives a library an include folder of its own, build/include/<library>,
# holding a link to each header among the library's sources at the header's
# path below BASE (src/ unless told), and makes that folder the library's
# public include path:
#   src/dos/files/DosFile.h -> build/include/dk_dos_files/dos/files/DosFile.h
# so that "dos/files/DosFile.h" is found by the library's own sources and by
# whatever links the library, and by nothing else. A file sees the headers of
# its own library and of the libraries it links, directly or through their
# links. Call it after the library's sources are all added. Links of headers
# that went are removed; the CONFIGURE_DEPENDS globs of the libraries run the
# configuration again when a header comes or goes.
function(dk_public_headers target)
  cmake_parse_arguments(P "" "BASE" "" ${ARGN})
  if(NOT P_BASE)
    set(P_BASE ${CMAKE_SOURCE_DIR}/src)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  set(folder ${CMAKE_BINARY_DIR}/include/${target})
  set(wanted)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${sourceDir}/${source})
    endif()
    file(RELATIVE_PATH relative ${P_BASE} ${source})
    if(relative MATCHES "^\\.\\./")
      message(FATAL_ERROR "${target}: header ${source} is not below ${P_BASE}")
    endif()
    list(APPEND wanted ${relative})
    set(link ${folder}/${relative})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} current)
      if(current STREQUAL source)
        continue()
      endif()
      file(REMOVE ${link})
    endif()
    get_filename_component(linkDir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${linkDir})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endforeach()
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  foreach(relative ${present})
    if(NOT relative IN_LIST wanted)
      file(REMOVE ${folder}/${relative})
    endif()
  endforeach()
  if(wanted)
    target_include_directories(${target} PUBLIC ${folder})
  endif()
endfunction()
