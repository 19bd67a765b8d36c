# Copies the template just extracted from the sources (BUILT) over the committed one (TEMPLATE)
# when they differ in more than the date of their making, and leaves it as it is otherwise, so
# that a tree whose texts have not changed stays clean.
# Usage: cmake -DBUILT=FILE -DTEMPLATE=FILE -P update_template.cmake
function(template_without_date path result)
  file(READ "${path}" text)
  string(REGEX REPLACE "\"POT-Creation-Date: [^\n]*\n" "" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${TEMPLATE}")
  file(COPY_FILE "${BUILT}" "${TEMPLATE}")
  return()
endif()
template_without_date("${BUILT}" built)
template_without_date("${TEMPLATE}" committed)
if(NOT built STREQUAL committed)
  file(COPY_FILE "${BUILT}" "${TEMPLATE}")
  message(STATUS "Updated ${TEMPLATE}")
endif()
