# dk_check_links(<library> ...)
#
# Each library names in its own link line every library whose headers it
# includes. A header of another library is found through the include paths
# a library gets from what it links, directly or through their links, so an
# include across a layer would compile without complaint: this check makes
# the build refuse it. Before each library is built, every #include "..." of
# its sources is looked up in the map of the program's headers (the
# libraries' public header folders, build/include/<library>); a header of a
# library that is not the library itself nor in its own link line (PUBLIC or
# PRIVATE) stops the build with the file, the include and the library to
# link. Call it once every library and its links are made.
function(dk_check_links)
  set(map "")
  foreach(lib ${ARGN})
    set(folder ${CMAKE_BINARY_DIR}/include/${lib})
    if(NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
    foreach(h ${headers})
      string(APPEND map "${h}|${lib}\n")
    endforeach()
  endforeach()
  set(mapFile ${CMAKE_BINARY_DIR}/link-check/headers.txt)
  file(CONFIGURE OUTPUT ${mapFile} CONTENT "${map}")

  foreach(lib ${ARGN})
    get_target_property(sources ${lib} SOURCES)
    get_target_property(sourceDir ${lib} SOURCE_DIR)
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(own "")
    foreach(l ${links})
      if(l MATCHES "^dk_")
        list(APPEND own ${l})
      endif()
    endforeach()
    set(files "")
    foreach(s ${sources})
      if(NOT s MATCHES "\\.(cpp|h)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${sourceDir}/${s})
      endif()
      list(APPEND files ${s})
    endforeach()
    set(listFile ${CMAKE_BINARY_DIR}/link-check/${lib}.sources)
    string(REPLACE ";" "\n" fileLines "${files}")
    file(CONFIGURE OUTPUT ${listFile} CONTENT "${fileLines}\n")
    set(stamp ${CMAKE_BINARY_DIR}/link-check/${lib}.checked)
    string(REPLACE ";" "|" ownArg "${own}")
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=${lib} "-DLINKS=${ownArg}" -DMAP=${mapFile} -DSOURCES=${listFile}
              -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
      DEPENDS ${files} ${mapFile} ${listFile} ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
      COMMENT "Checking that ${lib} links every library it includes"
      VERBATIM)
    add_custom_target(${lib}_link_check DEPENDS ${stamp})
    add_dependencies(${lib} ${lib}_link_check)
  endforeach()
endfunction()
