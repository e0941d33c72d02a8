# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 TeskProtocol developers

function(tesk_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TESK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tesk_add_test(NAME source... [LIBS lib...] [GUI])
# One GoogleTest executable per unit; GUI tests run offscreen. A parameterised case is
# named by its suite's name generator alone, not followed by a dump of its parameter.
function(tesk_add_test name)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESK_REALDATA_DIR="${TESK_REALDATA_DIR}"
    TESK_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  tesk_set_warnings(${name})
  if(T_GUI)
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
  endif()
endfunction()
