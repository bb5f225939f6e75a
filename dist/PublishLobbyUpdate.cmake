# Publishes an update of the lobby itself on the development site's update server, or withdraws it:
# the files under <site>/Update/Lobby/ that the lobby's update check and the updater read.
#
# - With a VERSION (above the installed one, dist/lobby/lobbyversion.ini): the programs (Lobby,
#   Updater, game/Parvio, CrashSender), their shared libraries (the program folder's and game/'s
#   "*.so"), the games' update manifest "gameversioncombine.zip" (the lobby takes a game's version
#   from it, so a game version published on the site reaches a lobby with it) and the version file
#   "lobbyversion.ini" at that version, as an update list
#   "Lobby.xml.zip" (its entry "Lobby.xml" names each file with its size and MD5 and those of its
#   own zip, at the list version VERSION) and each file's own zip "<folder/>NAME.zip"; then the
#   published version "lobbyversion.ini", last, so a lobby that reads the new version finds its
#   files in place.
#   A lobby whose installed version differs hands itself to the updater, which installs the files
#   that differ and records VERSION as the installed one.
# - With an empty VERSION: the published version is the installed one, and nothing else is offered.
#
# Files are written only when their content changed; files of an earlier publication that are no
# longer listed are removed.
#
#   cmake -DVERSION=<version or empty> -DLOBBY_VERSION_FILE=<lobbyversion.ini> -DHALL_DIR=<program folder>
#         -DSITE_DIR=<site folder> -DWORK=<scratch folder> -P PublishLobbyUpdate.cmake
foreach(var LOBBY_VERSION_FILE HALL_DIR SITE_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PublishLobbyUpdate.cmake: ${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/UpdateFiles.cmake)
foreach(var HALL_DIR SITE_DIR WORK)
  get_filename_component(${var} ${${var}} ABSOLUTE)
endforeach()

set(net ${SITE_DIR}/Update/Lobby)
file(STRINGS ${LOBBY_VERSION_FILE} installed REGEX "^version=")
string(REGEX REPLACE "^version=" "" installed "${installed}")
string(STRIP "${installed}" installed)

# Removes every file under the folder whose path (relative to it) is not in the list kept, and the
# folders left empty.
function(remove_unlisted folder kept)
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  foreach(file ${present})
    list(FIND kept ${file} at)
    if(at EQUAL -1)
      file(REMOVE ${folder}/${file})
    endif()
  endforeach()
  file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  list(SORT folders ORDER DESCENDING)  # a folder's sub-folders first
  foreach(item ${folders})
    file(GLOB inside ${folder}/${item}/*)
    if(IS_DIRECTORY ${folder}/${item} AND NOT inside)
      file(REMOVE_RECURSE ${folder}/${item})
    endif()
  endforeach()
endfunction()

if("${VERSION}" STREQUAL "")
  remove_unlisted(${net} "lobbyversion.ini")
  file(READ ${LOBBY_VERSION_FILE} published)
  write_if_changed(${net}/lobbyversion.ini "${published}")
  return()
endif()

if(NOT VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "HALL_LOBBY_UPDATE_VERSION \"${VERSION}\" is not a version (digits and dots)")
endif()
if(NOT VERSION VERSION_GREATER installed)
  message(FATAL_ERROR "HALL_LOBBY_UPDATE_VERSION ${VERSION} is not above the installed lobby version ${installed}")
endif()

# The files, relative to the program folder, copied into a folder of their own with the version file.
set(files Lobby Updater game/Parvio CrashSender gameversioncombine.zip)
file(GLOB libraries LIST_DIRECTORIES false RELATIVE ${HALL_DIR} ${HALL_DIR}/*.so ${HALL_DIR}/game/*.so)
list(APPEND files ${libraries})
set(staged ${WORK}/files)
foreach(file ${files})
  if(NOT EXISTS ${HALL_DIR}/${file} OR IS_SYMLINK ${HALL_DIR}/${file})
    message(FATAL_ERROR "PublishLobbyUpdate.cmake: no file ${HALL_DIR}/${file}")
  endif()
  get_filename_component(folder ${staged}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${HALL_DIR}/${file} ${staged}/${file} ONLY_IF_DIFFERENT)
endforeach()
set(version_file "[lobby]\nversion=${VERSION}\n")
write_if_changed(${staged}/lobbyversion.ini "${version_file}")
list(APPEND files lobbyversion.ini)
list(SORT files)
remove_unlisted(${staged} "${files}")

list_folder(${staged} ${net} "${files}" "" "    " entries)
update_list_xml(Lobby ${VERSION} "" "Update/Lobby/" "Update\\Lobby\\" "${entries}" list_xml)
write_if_changed(${WORK}/Lobby.xml "${list_xml}")
zip_file(${WORK}/Lobby.xml ${WORK}/Lobby.xml.zip ${net}/Lobby.xml.zip)
set(published Lobby.xml.zip lobbyversion.ini)
foreach(file ${files})
  list(APPEND published ${file}.zip)
endforeach()
remove_unlisted(${net} "${published}")
write_if_changed(${net}/lobbyversion.ini "${version_file}")
