# What the scripts that publish update files share: writing a file only when its content changed,
# a file's own zip, and the "File" and "Directory" elements of an update list.
#
# Included by InstalledModules.cmake and PublishLobbyUpdate.cmake, which set WORK (their scratch
# folder) first.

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

# The "File" and "Directory" elements of the files (paths relative to root, sorted) under the
# relative folder (empty or ending in "/"), into the variable xml; each file's own zip goes under
# net as "<relative>NAME.zip". A folder's files come before its sub-folders. A name is written into
# its attribute as it is: one that XML or the updater would read otherwise (a quote, "&", "<", ">",
# a control character, a backslash, a path step) stops the build.
function(list_folder root net files relative indent xml)
  string(ASCII 1 first_control)
  string(ASCII 31 last_control)
  string(ASCII 127 delete)
  set(text "")
  set(folders "")
  foreach(file ${files})
    if(relative AND NOT file MATCHES "^${relative}")
      continue()
    endif()
    if(file MATCHES "[<>&\"'\\${first_control}-${last_control}${delete}]" OR file MATCHES "(^|/)\\.\\.?(/|$)")
      message(FATAL_ERROR "${root}: the file \"${file}\" cannot be named in an update list")
    endif()
    string(LENGTH "${relative}" skip)
    string(SUBSTRING "${file}" ${skip} -1 rest)
    if(rest MATCHES "^([^/]+)/")
      list(APPEND folders ${CMAKE_MATCH_1})
      continue()
    endif()
    file(SIZE ${root}/${file} size)
    file(MD5 ${root}/${file} md5)
    zip_file(${root}/${file} ${WORK}/zips/${file}.zip ${net}/${file}.zip)
    file(SIZE ${net}/${file}.zip zip_size)
    file(MD5 ${net}/${file}.zip zip_md5)
    string(APPEND text "${indent}<File Name=\"${rest}\" Size=\"${size}\" ZipSize=\"${zip_size}\" MD5=\"${md5}\" "
                       "ZipMD5=\"${zip_md5}\"/>\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    list_folder(${root} ${net} "${files}" "${relative}${folder}/" "${indent}  " inner)
    string(APPEND text "${indent}<Directory Name=\"${folder}\">\n${inner}${indent}</Directory>\n")
  endforeach()
  set(${xml} "${text}" PARENT_SCOPE)
endfunction()

# The update list of a module: its XML text (GBK declared; every name here is ASCII) with the
# module's files as "File" and "Directory" elements under one top folder.
function(update_list_xml key version install net_path temp entries xml)
  set(text "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
           "<UpdateList Name=\"${key}\" AppKey=\"${key}\" Version=\"${version}\" InstallPath=\"${install}\" "
           "NetPath=\"${net_path}\" TempPath=\"${temp}\">\n"
           "  <Directory Name=\"${key}\">\n${entries}  </Directory>\n</UpdateList>\n")
  string(CONCAT text ${text})
  set(${xml} "${text}" PARENT_SCOPE)
endfunction()
