# Run by the `deploy` target of a Windows build (cmake -P): puts the programs
# and everything they load at run time into one folder, so that the folder
# runs on a PC with nothing else installed and nothing from this machine's
# paths is needed. qt.conf beside the programs tells Qt its plugins are in
# plugins/ below them.
#   -DDEPLOY_DIR=<folder, made anew>
#   -DPROGRAMS=<the .exe files>
#   -DQT_DLLS=<Qt's DLLs the programs link>
#   -DQT_PLUGINS=<Qt's plugins folder>  (platforms/qwindows.dll and styles/*.dll are taken)
#   -DRUNTIME_DLLS=<the compiler's runtime DLLs the Qt DLLs load>
#   -DSTRIP=<strip program for the copies; empty: copied as they are>
# SOURCE_DATE_EPOCH in the environment: the time in the copies' headers (else 0).
foreach(required DEPLOY_DIR PROGRAMS QT_DLLS QT_PLUGINS RUNTIME_DLLS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "deploy: ${required} is not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${DEPLOY_DIR})
file(MAKE_DIRECTORY ${DEPLOY_DIR}/plugins/platforms ${DEPLOY_DIR}/plugins/styles)

file(GLOB styles ${QT_PLUGINS}/styles/*.dll)
set(copies)
foreach(file ${PROGRAMS} ${QT_DLLS} ${RUNTIME_DLLS})
  list(APPEND copies ${file}|.)
endforeach()
list(APPEND copies ${QT_PLUGINS}/platforms/qwindows.dll|plugins/platforms)
foreach(file ${styles})
  list(APPEND copies ${file}|plugins/styles)
endforeach()

# strip writes a time into the header of every program and DLL it copies: the
# one SOURCE_DATE_EPOCH gives (the scripts set the last commit's), else 0, never
# the time of the build, so that two builds of one commit give the same folder.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} 0)
elseif(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "deploy: SOURCE_DATE_EPOCH is '$ENV{SOURCE_DATE_EPOCH}', not a number of seconds")
endif()

foreach(copy ${copies})
  string(REPLACE "|" ";" parts ${copy})
  list(GET parts 0 file)
  list(GET parts 1 folder)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "deploy: ${file} is missing")
  endif()
  get_filename_component(name ${file} NAME)
  set(target ${DEPLOY_DIR}/${folder}/${name})
  # The debugging information stays in the build's own copies; the folder is
  # what a PC gets (a third of the size).
  if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-debug -o ${target} ${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "deploy: ${STRIP} failed on ${file}")
    endif()
  else()
    file(COPY_FILE ${file} ${target})
  endif()
endforeach()

file(WRITE ${DEPLOY_DIR}/qt.conf "[Paths]\nPrefix = .\nPlugins = plugins\n")
message(STATUS "deploy: ${DEPLOY_DIR}")
