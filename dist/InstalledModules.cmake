# Writes what an installed program folder carries for the games it ships with: the update manifest
# "gameversioncombine.zip" (its entry "versioncombine.xml" lists each game's module) and the
# installed-version file "config/versions.dat", both at the version the game's ".version" file
# names, so the lobby's update check finds the installed game up to date. A game's version file is
# named by its module key (the game list's "shortname"): KEY.version, one line.
#
# The lobby itself is installed at the version its "lobbyversion.ini" names, so its own update
# check finds it current until its update servers publish another.
#
#   cmake "-DVERSION_FILES=<KEY.version;...>" -DLOBBY_VERSION_FILE=<lobbyversion.ini> -DHALL_DIR=<program folder>
#         -DWORK=<scratch folder> -P InstalledModules.cmake
#
# A module's checksum is the MD5 of its key and version: there is no package to digest here, and
# the manifest and the installed file only have to name the same one.
foreach(var VERSION_FILES LOBBY_VERSION_FILE HALL_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstalledModules.cmake: ${var} is not set")
  endif()
endforeach()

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
  string(MD5 checksum "${key}:${version}")
  string(APPEND xml "  <module key=\"${key}\" name=\"${key}\" type=\"1\" localpath=\"game\\\" "
                    "netpath=\"Update/Games/\" temppath=\"Update\\Games\\\">\n"
                    "    <versions version=\"${version}\" checksum=\"${checksum}\"/>\n"
                    "  </module>\n")
  string(APPEND checksums "${key}=${checksum}\n")
  string(APPEND versions "${key}=${version}\n")
endforeach()
string(APPEND xml "</modules>\n")
file(STRINGS ${LOBBY_VERSION_FILE} lobby_version REGEX "^version=")
string(REGEX REPLACE "^version=" "" lobby_version "${lobby_version}")
string(STRIP "${lobby_version}" lobby_version)
string(APPEND versions "Lobby=${lobby_version}\n")

file(MAKE_DIRECTORY ${WORK} ${HALL_DIR}/config)
file(WRITE ${WORK}/versioncombine.xml "${xml}")
file(REMOVE ${WORK}/gameversioncombine.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf gameversioncombine.zip --format=zip versioncombine.xml
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${WORK}/gameversioncombine.zip")
endif()
file(COPY_FILE ${WORK}/gameversioncombine.zip ${HALL_DIR}/gameversioncombine.zip)
file(WRITE ${HALL_DIR}/config/versions.dat "${checksums}${versions}")
