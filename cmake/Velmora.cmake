# Helpers shared by every folder's CMakeLists.txt.

# Common headers compiled once per target.
set(VELMORA_PCH_CORE <string> <vector> <memory> <functional> <map> <algorithm> <cstdint> <QString> <QObject>)
set(VELMORA_PCH_WIDGETS ${VELMORA_PCH_CORE} <QWidget> <QPainter> <QEvent> <QApplication>)

# velmora_library(NAME <target> [DIR <folder>] [SOURCES files...] [GLOB] [WIDGETS] LINK <targets...>)
# GLOB takes every .cpp/.h directly in DIR (default: the current folder).
function(velmora_library)
  cmake_parse_arguments(V "GLOB;WIDGETS" "NAME;DIR" "SOURCES;LINK" ${ARGN})
  if(NOT V_DIR)
    set(V_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs ${V_SOURCES})
  if(V_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${V_DIR}/*.cpp ${V_DIR}/*.h ${V_DIR}/*.ui ${V_DIR}/*.qrc)
    list(APPEND srcs ${globbed})
  endif()
  add_library(${V_NAME} STATIC ${srcs})
  target_include_directories(${V_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${V_DIR})
  target_link_libraries(${V_NAME} PUBLIC ${V_LINK})
  if(V_WIDGETS)
    target_precompile_headers(${V_NAME} PRIVATE ${VELMORA_PCH_WIDGETS})
  else()
    target_precompile_headers(${V_NAME} PRIVATE ${VELMORA_PCH_CORE})
  endif()
endfunction()

# velmora_test(NAME <target> DIR <folder> LINK <targets...>)
# One GoogleTest program per folder; every .cpp in DIR is part of it.
function(velmora_test)
  cmake_parse_arguments(V "" "NAME;DIR" "LINK;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${V_DIR}/*.cpp ${V_DIR}/*.h)
  add_executable(${V_NAME} ${srcs} ${V_SOURCES})
  target_link_libraries(${V_NAME} PRIVATE velmora_testmain ${V_LINK} GTest::gtest GTest::gmock Qt6::Test)
  target_precompile_headers(${V_NAME} PRIVATE ${VELMORA_PCH_WIDGETS} <gtest/gtest.h>)
  set_target_properties(${V_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${V_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
