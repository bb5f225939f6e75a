# Writes the program folder's Update.xml: the shipped list (the updater and its interface package)
# and every shared library of the program folder that the updater loads. The lobby packs these
# files into a private folder to run the updater from there; with its libraries beside it, the
# copy's "$ORIGIN" run path finds them, and an update of the program folder cannot pull a library
# from under the running updater.
# -D UPDATER=<program> -D HALL_DIR=<program folder> -D LIST=<shipped list> -D OUT=<written list>
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${UPDATER} RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved DIRECTORIES ${HALL_DIR})
file(READ ${LIST} text)
set(entries "")
foreach(library ${resolved})
  get_filename_component(folder ${library} DIRECTORY)
  get_filename_component(name ${library} NAME)
  file(REAL_PATH ${folder} folder)
  file(REAL_PATH ${HALL_DIR} hall)
  if(folder STREQUAL hall)
    string(APPEND entries "  <File Name=\"${name}\"/>\n")
  endif()
endforeach()
string(REPLACE "</UpdateFiles>" "${entries}</UpdateFiles>" text "${text}")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
