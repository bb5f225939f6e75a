# Writes the program folder's Update.xml: the shipped list (the updater and its interface package)
# and every shared library of the program folder that the updater loads. The lobby packs these
# files into a private folder to run the updater from there; with its libraries beside it, the
# copy's "$ORIGIN" run path finds them, and an update of the program folder cannot pull a library
# from under the running updater.
# -D UPDATER=<program> -D HALL_DIR=<program folder> -D LIST=<shipped list> -D OUT=<written list>
# Only a library named as one in the program folder can resolve there: the others (Qt's, the
# system's) are not followed, which would read every library they load in turn.
file(GLOB present RELATIVE ${HALL_DIR} ${HALL_DIR}/*.so ${HALL_DIR}/*.so.*)
set(names "")
foreach(library ${present})
  string(REPLACE "." "\\." pattern "${library}")
  list(APPEND names "^${pattern}$")
endforeach()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${UPDATER} RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved DIRECTORIES ${HALL_DIR}
  PRE_INCLUDE_REGEXES ${names} PRE_EXCLUDE_REGEXES ".*")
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
