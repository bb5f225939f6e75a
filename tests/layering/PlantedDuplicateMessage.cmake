# Plants a second name for a number already in a message list and checks that the header then fails
# to compile for a duplicate number, and compiles without it.
# -DSOURCE_DIR= -DWORK_DIR= -DCOMPILER= -DHEADER=<planted file> -DLIST=<list macro>
# -DENTRY=<the planted X(...) entry> -DPROBE=<the header the probe includes>
file(REMOVE_RECURSE ${WORK_DIR})
file(READ ${SOURCE_DIR}/${HEADER} text)
string(FIND "${text}" "#define ${LIST}(X)" at)
if(at LESS 0)
  message(FATAL_ERROR "${HEADER} has no list ${LIST}")
endif()
string(REGEX REPLACE "(#define ${LIST}\\(X\\)[ ]*\\\\\n)" "\\1    ${ENTRY} \\\\\n" planted "${text}")
file(WRITE ${WORK_DIR}/planted/${HEADER} "${planted}")
file(WRITE ${WORK_DIR}/probe.cpp "#include \"${PROBE}\"\n")

execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${SOURCE_DIR} ${WORK_DIR}/probe.cpp
  RESULT_VARIABLE plain OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT plain EQUAL 0)
  message(FATAL_ERROR "${PROBE} does not compile as it is:\n${out}")
endif()
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${WORK_DIR}/planted -I${SOURCE_DIR}
  ${WORK_DIR}/probe.cpp RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0 OR NOT out MATCHES "duplicate case value")
  message(FATAL_ERROR "${ENTRY} planted in ${LIST} of ${HEADER} was not refused for its number:\n${out}")
endif()
