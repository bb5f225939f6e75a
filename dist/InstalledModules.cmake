# Writes what an installed program folder carries for the games it ships with, and what the
# development site's update server publishes for them, from the game folders the build made:
#
# - for each game (its version file KEY.version names its module key, the game list's "shortname",
#   and holds its version on one line), the update server's files under
#   <site>/Update/Games/KEY/: the update list "KEY.xml.zip" (its entry "KEY.xml" names every file of
#   the game folder game/KEY/ with its size and MD5 and those of its own zip), each file's own zip
#   "<folder/>NAME.zip" holding NAME, and the module description "quarnversion.check";
# - the program folder's update manifest "gameversioncombine.zip" (its entry "versioncombine.xml"
#   lists each game's module) and the installed-version file "config/versions.dat", at the same
#   version and checksum, so the lobby's update check finds the installed games current;
# - the lobby's published version <site>/Update/Lobby/lobbyversion.ini, the one installed.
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

# Writes the text to the file unless it holds that text already.
function(write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  get_filename_component(folder ${path} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${path} "${text}")
endfunction()

# Zips one file (the entry is its name) into zip_path; copies it to target unless that holds the same bytes.
function(zip_file source zip_path target)
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(name ${source} NAME)
  get_filename_component(zip_folder ${zip_path} DIRECTORY)
  file(MAKE_DIRECTORY ${zip_folder})
  file(REMOVE ${zip_path})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip_path} --format=zip --mtime=2000-01-01 ${name}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot zip ${source}")
  endif()
  get_filename_component(target_folder ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${target_folder})
  file(COPY_FILE ${zip_path} ${target} ONLY_IF_DIFFERENT)
endfunction()

# The "File" and "Directory" elements of the game folder's files under the relative folder
# (empty or ending in "/"), into the variable xml; own zips go under net.
function(list_folder game net files relative indent xml)
  set(text "")
  set(folders "")
  foreach(file ${files})
    if(relative AND NOT file MATCHES "^${relative}")
      continue()
    endif()
    string(LENGTH "${relative}" skip)
    string(SUBSTRING "${file}" ${skip} -1 rest)
    if(rest MATCHES "^([^/]+)/")
      list(APPEND folders ${CMAKE_MATCH_1})
      continue()
    endif()
    file(SIZE ${game}/${file} size)
    file(MD5 ${game}/${file} md5)
    zip_file(${game}/${file} ${WORK}/zips/${file}.zip ${net}/${file}.zip)
    file(SIZE ${net}/${file}.zip zip_size)
    file(MD5 ${net}/${file}.zip zip_md5)
    string(APPEND text "${indent}<File Name=\"${rest}\" Size=\"${size}\" ZipSize=\"${zip_size}\" MD5=\"${md5}\" "
                       "ZipMD5=\"${zip_md5}\"/>\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    list_folder(${game} ${net} "${files}" "${relative}${folder}/" "${indent}  " inner)
    string(APPEND text "${indent}<Directory Name=\"${folder}\">\n${inner}${indent}</Directory>\n")
  endforeach()
  set(${xml} "${text}" PARENT_SCOPE)
endfunction()

# Publishes the game KEY at its version; its module element (manifest and description) into the variable element.
function(publish_game key version element)
  set(game ${HALL_DIR}/game/${key})
  set(net ${SITE_DIR}/Update/Games/${key})
  if(NOT IS_DIRECTORY ${game})
    message(FATAL_ERROR "InstalledModules.cmake: no game folder ${game}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${game} ${game}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)\\.")  # the build's stamps
  list(SORT files)
  list_folder(${game} ${net} "${files}" "" "    " entries)
  set(list_xml "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
               "<UpdateList Name=\"${key}\" AppKey=\"${key}\" Version=\"${version}\" InstallPath=\"game\\${key}\\\" "
               "NetPath=\"Update/Games/${key}/\" TempPath=\"Update\\Games\\${key}\\\">\n"
               "  <Directory Name=\"${key}\">\n${entries}  </Directory>\n</UpdateList>\n")
  string(CONCAT list_xml ${list_xml})
  string(MD5 checksum "${list_xml}")
  write_if_changed(${WORK}/lists/${key}.xml "${list_xml}")
  zip_file(${WORK}/lists/${key}.xml ${WORK}/lists/${key}.xml.zip ${net}/${key}.xml.zip)
  set(module "<module key=\"${key}\" name=\"${key}\" type=\"1\" localpath=\"game\\\" netpath=\"Update/Games/\" "
             "temppath=\"Update\\Games\\\">\n    <versions version=\"${version}\" checksum=\"${checksum}\"/>\n  </module>")
  string(CONCAT module ${module})
  write_if_changed(${net}/quarnversion.check "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n${module}\n")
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
  file(STRINGS ${version_file} version LIMIT_COUNT 1)
  string(STRIP "${version}" version)
  if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "${version_file}: \"${version}\" is not a version")
  endif()
  publish_game(${key} ${version} module)
  string(APPEND xml "  ${module}\n")
  string(APPEND checksums "${key}=${checksum_of_${key}}\n")
  string(APPEND versions "${key}=${version}\n")
endforeach()
string(APPEND xml "</modules>\n")
file(STRINGS ${LOBBY_VERSION_FILE} lobby_version REGEX "^version=")
string(REGEX REPLACE "^version=" "" lobby_version "${lobby_version}")
string(STRIP "${lobby_version}" lobby_version)
string(APPEND versions "Lobby=${lobby_version}\n")

write_if_changed(${WORK}/versioncombine.xml "${xml}")
zip_file(${WORK}/versioncombine.xml ${WORK}/gameversioncombine.zip ${HALL_DIR}/gameversioncombine.zip)
write_if_changed(${HALL_DIR}/config/versions.dat "${checksums}${versions}")
file(READ ${LOBBY_VERSION_FILE} published)
write_if_changed(${SITE_DIR}/Update/Lobby/lobbyversion.ini "${published}")
