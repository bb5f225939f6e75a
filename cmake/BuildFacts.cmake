# What the layering test reads of the build besides its compile commands, dependency files and
# ninja file: one line per target (name, type, source folder from the top of the tree, and the
# libraries it links directly), written into <build>/layering/targets.txt when the build is
# generated. A name a link list gives that is no target of the build gets a line too when it is an
# alias (type ALIAS, its target as links) or an imported target (type IMPORTED_<type>, what it links
# as written), so that the test follows a link through it to what is really linked.
#
# Call hall_write_build_facts() in the top folder before its first add_subdirectory: an imported
# target, and an alias of one, is known only in the folder that made it (and below), so each folder
# notes its own as its processing ends, and the file is written once the top folder's has ended.

function(hall_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    hall_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Appends one line to the global facts the folders note.
function(hall_note_fact line)
  get_property(facts GLOBAL PROPERTY HALL_NOTED_FACTS)
  set_property(GLOBAL PROPERTY HALL_NOTED_FACTS "${facts}${line}\n")
endfunction()

# The names in the target's link lists, as written (generator expressions taken apart).
function(hall_link_names target out)
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES)
  endif()
  set(names "")
  foreach(property IN LISTS properties)
    get_target_property(links ${target} ${property})
    if(links)
      string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" found "${links}")
      list(APPEND names ${found})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Notes each alias and imported target that the given targets link through, and what it links in
# turn, as far as this folder sees them.
function(hall_note_names)
  get_property(noted GLOBAL PROPERTY HALL_NOTED_NAMES)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending name)
    if(NOT TARGET "${name}" OR "${name}" IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${name}")
    get_target_property(aliased "${name}" ALIASED_TARGET)
    get_target_property(is_imported "${name}" IMPORTED)
    if(aliased)
      if(NOT "${name}" IN_LIST noted)
        list(APPEND noted "${name}")
        hall_note_fact("${name}\tALIAS\t\t${aliased}")
      endif()
      list(APPEND pending "${aliased}")
    elseif(is_imported)
      hall_link_names("${name}" names)
      list(APPEND pending ${names})
      if(NOT "${name}" IN_LIST noted)
        list(APPEND noted "${name}")
        get_target_property(type "${name}" TYPE)
        get_target_property(links "${name}" INTERFACE_LINK_LIBRARIES)
        if(NOT links)
          set(links "")
        endif()
        string(REGEX REPLACE "[\t\n]" " " links "${links}")
        hall_note_fact("${name}\tIMPORTED_${type}\t\t${links}")
      endif()
    elseif("${name}" IN_LIST ARGN)
      # Another folder's target is looked through in its own folder and at the end.
      hall_link_names("${name}" names)
      list(APPEND pending ${names})
    endif()
  endwhile()
  set_property(GLOBAL PROPERTY HALL_NOTED_NAMES "${noted}")
endfunction()

# At the end of a folder: its imported targets, and the aliases its targets link through.
function(hall_note_folder)
  get_property(imported DIRECTORY PROPERTY IMPORTED_TARGETS)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  hall_note_names(${imported} ${targets})
endfunction()

# Watches folders being entered: each notes its facts at its end.
function(hall_folder_entered variable access value)
  get_property(watched DIRECTORY PROPERTY HALL_FACTS_WATCHED)
  if(access STREQUAL "MODIFIED_ACCESS" AND value STREQUAL CMAKE_CURRENT_SOURCE_DIR AND NOT watched)
    set_property(DIRECTORY PROPERTY HALL_FACTS_WATCHED TRUE)
    cmake_language(DEFER CALL hall_note_folder)
  endif()
endfunction()

function(hall_write_facts_file)
  hall_collect_targets(${CMAKE_SOURCE_DIR} targets)
  # An alias made after a folder linked through it is seen from here.
  hall_note_names(${targets})
  set(content "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links "$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>")
    else()
      set(links "$<TARGET_PROPERTY:${target},LINK_LIBRARIES>")
    endif()
    string(APPEND content "${target}\t${type}\t${folder}\t${links}\n")
  endforeach()
  get_property(noted GLOBAL PROPERTY HALL_NOTED_FACTS)
  # What the folders noted is written as it was given: no generator expression of it is evaluated.
  string(REPLACE "$<" "$<1:$><" noted "${noted}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layering/targets.txt CONTENT "${content}${noted}")
endfunction()

function(hall_write_build_facts)
  variable_watch(CMAKE_CURRENT_LIST_DIR hall_folder_entered)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY HALL_FACTS_WATCHED TRUE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL hall_note_folder)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL hall_write_facts_file)
endfunction()
