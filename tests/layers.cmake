# Fails when a source file includes across a layer boundary the code keeps:
#   src/ui/shell, src/ui/settings, src/ui/onboarding  never include src/menubar
#   src/ui/components  includes no engine of src/core, only core/SharedTypes.h
#   src/tools          never includes src/ui/shell
cmake_minimum_required(VERSION 3.24)
# Run as: cmake -DSOURCE_DIR=<repo>/src -P layers.cmake
# Each rule: the folder, the forbidden include prefix, the one header allowed
# under that prefix (or none).
set(rules
  "ui/shell|menubar/|"
  "ui/settings|menubar/|"
  "ui/onboarding|menubar/|"
  "ui/components|core/|core/SharedTypes.h"
  "tools|ui/shell/|")
set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  list(GET parts 2 allowed)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^#include \"([^\"]+)\"" _ "${line}")
      set(included "${CMAKE_MATCH_1}")
      string(FIND "${included}" "${forbidden}" at)
      if(at EQUAL 0 AND NOT included STREQUAL allowed)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(APPEND failures "  src/${shown} includes ${included}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes across a layer boundary:\n${failures}")
endif()
