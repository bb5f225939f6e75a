# Writes what an installed program folder carries for the games it ships with, and what the
# development site's update server publishes for them, from the game folders the build made:
#
# - for each game (its version file KEY.version names its module key, the game list's "shortname",
#   and holds its version on its first line and the game's name, the one the player is told of its
#   update, in UTF-8 on its second; without one the key stands for it), the update server's files under
#   <site>/Update/Games/KEY/: the update list "KEY.xml.zip" (its entry "KEY.xml" names every file of
#   the game folder game/KEY/ with its size and MD5 and those of its own zip), each file's own zip
#   "<folder/>NAME.zip" holding NAME, and the module description "quarnversion.check";
# - the program folder's update manifest "gameversioncombine.zip" (its entry "versioncombine.xml"
#   lists each game's module) and the installed-version file "config/versions.dat", at the same
#   version and checksum, so the lobby's update check finds the installed games current, and the
#   installed lobby version (dist/lobby/lobbyversion.ini; PublishLobbyUpdate.cmake publishes the
#   lobby's own update).
#
# A module's checksum is the MD5 of its update list: it changes with any file of the game.
# Files are written only when their content changed (zips carry a fixed time), so a build that
# changed nothing leaves them alone.
#
#   cmake "-DVERSION_FILES=<KEY.version;...>" -DLOBBY_VERSION_FILE=<lobbyversion.ini> -DHALL_DIR=<program folder>
#         -DSITE_DIR=<site folder> -DWORK=<scratch folder> -P InstalledModules.cmake
foreach(var VERSION_FILES LOBBY_VERSION_FILE HALL_DIR SITE_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstalledModules.cmake: ${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/UpdateFiles.cmake)

# Writes the UTF-8 text into the file in GBK, the encoding the lobby reads its update files in,
# unless the file holds those bytes already.
function(write_gbk_if_changed path text)
  string(MAKE_C_IDENTIFIER "${path}" id)
  set(utf8 ${WORK}/utf8/${id}.txt)
  write_if_changed(${utf8} "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t GBK ${utf8} -o ${utf8}.gbk RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot convert ${utf8} to GBK")
  endif()
  get_filename_component(folder ${path} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${utf8}.gbk ${path} ONLY_IF_DIFFERENT)
endfunction()

# Publishes the game KEY at its version under its name; its module element (manifest and
# description, UTF-8) into the variable element.
function(publish_game key version name element)
  set(game ${HALL_DIR}/game/${key})
  set(net ${SITE_DIR}/Update/Games/${key})
  if(NOT IS_DIRECTORY ${game})
    message(FATAL_ERROR "InstalledModules.cmake: no game folder ${game}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${game} ${game}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)\\.")  # the build's stamps
  list(SORT files)
  list_folder(${game} ${net} "${files}" "" "    " entries)
  update_list_xml(${key} ${version} "game\\${key}\\" "Update/Games/${key}/" "Update\\Games\\${key}\\" "${entries}" list_xml)
  string(MD5 checksum "${list_xml}")
  write_if_changed(${WORK}/lists/${key}.xml "${list_xml}")
  zip_file(${WORK}/lists/${key}.xml ${WORK}/lists/${key}.xml.zip ${net}/${key}.xml.zip)
  set(module "<module key=\"${key}\" name=\"${name}\" type=\"1\" localpath=\"game\\\" netpath=\"Update/Games/\" "
             "temppath=\"Update\\Games\\\">\n    <versions version=\"${version}\" checksum=\"${checksum}\"/>\n  </module>")
  string(CONCAT module ${module})
  write_gbk_if_changed(${net}/quarnversion.check "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n${module}\n")
  set(${element} "${module}" PARENT_SCOPE)
  set(checksum_of_${key} ${checksum} PARENT_SCOPE)
endfunction()

set(version_files ${VERSION_FILES})
list(SORT version_files)
set(xml "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<modules>\n")
set(checksums "[CHECKSUM]\n")
set(versions "[VERSIONS]\n")
foreach(version_file ${version_files})
  get_filename_component(key ${version_file} NAME_WE)
  # The key names a folder, a module and a line of config/versions.dat ("KEY=..."): letters, digits
  # and underscores only, so it cannot carry a separator of any of them.
  if(NOT key MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "${version_file}: \"${key}\" cannot be a game's key")
  endif()
  file(STRINGS ${version_file} lines LIMIT_COUNT 2 ENCODING UTF-8)
  list(GET lines 0 version)
  string(STRIP "${version}" version)
  if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "${version_file}: \"${version}\" is not a version")
  endif()
  set(name ${key})
  list(LENGTH lines count)
  if(count GREATER 1)
    list(GET lines 1 name)
    string(STRIP "${name}" name)
  endif()
  if(NOT name MATCHES "^[^<>&\"]+$")
    message(FATAL_ERROR "${version_file}: \"${name}\" cannot be a game's name")
  endif()
  publish_game(${key} ${version} "${name}" module)
  string(APPEND xml "  ${module}\n")
  string(APPEND checksums "${key}=${checksum_of_${key}}\n")
  string(APPEND versions "${key}=${version}\n")
endforeach()
string(APPEND xml "</modules>\n")
file(STRINGS ${LOBBY_VERSION_FILE} lobby_version REGEX "^version=")
string(REGEX REPLACE "^version=" "" lobby_version "${lobby_version}")
string(STRIP "${lobby_version}" lobby_version)
string(APPEND versions "Lobby=${lobby_version}\n")

write_gbk_if_changed(${WORK}/versioncombine.xml "${xml}")
zip_file(${WORK}/versioncombine.xml ${WORK}/gameversioncombine.zip ${HALL_DIR}/gameversioncombine.zip)
write_if_changed(${HALL_DIR}/config/versions.dat "${checksums}${versions}")
