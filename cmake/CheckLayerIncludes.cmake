# Fails when a layer's file includes a header of a layer it does not build on, a
# header by a relative path out of its folder, or (in a Qt-free layer) a Qt header.
# The link line would only catch the first of these once a symbol is used.
#
#   cmake -DLAYER=link -DSEES=link,model -DQT_FREE=ON -DFILES=<list file>
#         [-DSTAMP=<file>] -P CheckLayerIncludes.cmake
#
# FILES names a file that lists the sources to read, one path a line; SOURCES
# (comma-separated paths) may stand instead.

set(LAYERS model files link instruments sim instsim session cli ui app)
set(seen_text "${SEES}")
string(REPLACE "," ";" SEES "${SEES}")
if(FILES)
  file(STRINGS "${FILES}" sources)
else()
  string(REPLACE "," ";" sources "${SOURCES}")
endif()
set(faults)
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(delimiter "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(header MATCHES "^\\.\\./")
      list(APPEND faults "${source}: includes ${header} by a relative path; name its layer instead")
    elseif(header MATCHES "^([A-Za-z_]+)/")
      set(layer "${CMAKE_MATCH_1}")
      list(FIND LAYERS "${layer}" known)
      list(FIND SEES "${layer}" seen)
      if(known GREATER -1 AND seen EQUAL -1)
        list(APPEND faults "${source}: layer ${LAYER} includes ${header} but sees only ${seen_text}")
      endif()
    endif()
    if(QT_FREE AND delimiter STREQUAL "<" AND header MATCHES "^Q[A-Za-z]")
      list(APPEND faults "${source}: layer ${LAYER} is Qt-free but includes <${header}>")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Include across the layers:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
