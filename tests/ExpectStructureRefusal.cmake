# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 TeskProtocol developers
# Runs the structure check on a fixture tree and passes only when the check fails with the
# expected complaint. Run: cmake -DCHECK=<script> -DSRC_DIR=<tree> -DEXPECT=<regex> -P ExpectStructureRefusal.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${SRC_DIR} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \t\r\n]+" " " said "${out} ${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed ${SRC_DIR}:\n${said}")
endif()
if(NOT said MATCHES "${EXPECT}")
  message(FATAL_ERROR "the check failed without saying \"${EXPECT}\":\n${said}")
endif()
message(STATUS "refused as expected: ${EXPECT}")
