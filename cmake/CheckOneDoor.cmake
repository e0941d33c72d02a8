# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 TeskProtocol developers
# Fails when a window class could change the document behind the controller:
# a gui header other than the controller's and the main window's that names a
# writable Document or Workbench reference or pointer (a private copy, such as
# the meter page's working copy for its thread, changes nothing), or a gui file
# that declares a document signal of its own.
# Run: cmake -DGUI_DIR=<src/gui> -P CheckOneDoor.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT IS_DIRECTORY "${GUI_DIR}")
  message(FATAL_ERROR "no gui folder at '${GUI_DIR}'")
endif()
file(GLOB_RECURSE headers RELATIVE "${GUI_DIR}" "${GUI_DIR}/*.h")
file(GLOB_RECURSE sources RELATIVE "${GUI_DIR}" "${GUI_DIR}/*.h" "${GUI_DIR}/*.cpp")
list(LENGTH headers n)
if(n EQUAL 0)
  message(FATAL_ERROR "no gui header under '${GUI_DIR}'")
endif()
# The one door itself, the owner of the workbench, and the settings file read
# into the workbench before the window is built.
set(allowed "DocumentController.h" "app/MainWindow.h" "app/SettingsStore.h")
set(violations "")
foreach(h IN LISTS headers)
  if(h IN_LIST allowed)
    continue()
  endif()
  file(READ "${GUI_DIR}/${h}" text)
  # One list element per line: semicolons would split a line in two.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*" "" code "${line}")
    # A Document or Workbench reference or pointer not preceded by const.
    if(code MATCHES "(^|[^A-Za-z_:])(tesk::)?(Document|Workbench)[ \t]*[&*]" AND
       NOT code MATCHES "const[ \t]+(tesk::)?(Document|Workbench)[ \t]*[&*]")
      list(APPEND violations "${h}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
foreach(src IN LISTS sources)
  file(STRINGS "${GUI_DIR}/${src}" found REGEX "void[ \t]+documentChanged[ \t]*\\(")
  if(found)
    list(APPEND violations "${src}: declares its own documentChanged signal")
  endif()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Window classes that reach the document behind the controller:\n  ${text}")
endif()
message(STATUS "one door: ${n} gui headers, none holds a writable document")
