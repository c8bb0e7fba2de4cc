# Helpers shared by every folder's CMakeLists.txt.

# Common headers compiled once per target.
set(VELMORA_PCH_CORE <string> <vector> <memory> <functional> <map> <algorithm> <cstdint> <QString> <QObject>)
set(VELMORA_PCH_WIDGETS ${VELMORA_PCH_CORE} <QWidget> <QPainter> <QEvent> <QApplication>)

# Layering. design.md's table says which folder may use which; a test (tests/layering) checks
# every #include of every folder, and the links below, against it. A folder with windows is two
# targets: a widget-free core named after the folder and a `<folder>_ui` target for its windows,
# dialogs and controls. A core links only cores and never Qt Widgets; a `_ui` target may use its
# own core, a core never its `_ui`.
#
# velmora_folder(NAME <folder> [UI <units...>] [LINK <targets...>] [UI_LINK <targets...>])
#   The core takes every .cpp/.h directly in the folder, except the units named in UI, and links
#   LINK (cores and libraries without widgets). The `_ui` target takes the units named in UI (X.h
#   and X.cpp, left in the folder so that their include paths stay) and every .cpp/.h/.ui/.qrc in
#   the folder's ui/ subfolder, and links the core, LINK, UI_LINK and Qt Widgets. So a new file
#   lands in the core unless it is in ui/ or named in UI: put new windows in ui/. A part without
#   sources is not made.
function(velmora_folder)
  cmake_parse_arguments(V "" "NAME" "UI;LINK;UI_LINK" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB core CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB ui CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h ${dir}/ui/*.ui ${dir}/ui/*.qrc)
  foreach(unit ${V_UI})
    foreach(ext cpp h)
      if(EXISTS ${dir}/${unit}.${ext})
        list(REMOVE_ITEM core ${dir}/${unit}.${ext})
        list(APPEND ui ${dir}/${unit}.${ext})
      endif()
    endforeach()
  endforeach()
  set(core_cpp ${core})
  list(FILTER core_cpp INCLUDE REGEX "\\.cpp$")
  set(ui_cpp ${ui})
  list(FILTER ui_cpp INCLUDE REGEX "\\.cpp$")
  set(ui_links ${V_LINK} ${V_UI_LINK} Qt6::Widgets)
  if(core_cpp)
    velmora_library(NAME ${V_NAME} SOURCES ${core} LINK ${V_LINK})
    set(ui_links ${V_NAME} ${ui_links})
  endif()
  if(ui_cpp)
    velmora_library(NAME ${V_NAME}_ui SOURCES ${ui} WIDGETS LINK ${ui_links})
  endif()
endfunction()

# velmora_library(NAME <target> [DIR <folder>] [SOURCES files...] [GLOB] [WIDGETS] LINK <targets...>)
# GLOB takes every .cpp/.h directly in DIR (default: the current folder). WIDGETS marks a target
# with windows (a `_ui` target, or a folder that is all windows); without it the target is a
# widget-free core. Sources include each other by their path from the top folder
# ("engine/VeEdit.h") or, within one folder, by bare name; a folder's own path is not exported.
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
  target_include_directories(${V_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${V_NAME} PUBLIC ${V_LINK})
  if(V_WIDGETS)
    target_precompile_headers(${V_NAME} PRIVATE ${VELMORA_PCH_WIDGETS})
    set(kind ui)
  else()
    target_precompile_headers(${V_NAME} PRIVATE ${VELMORA_PCH_CORE})
    set(kind core)
  endif()
  # What the layering check reads (velmora_write_layering_map).
  set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${V_NAME})
  set_target_properties(${V_NAME} PROPERTIES VELMORA_KIND ${kind} VELMORA_LINK "${V_LINK}")
endfunction()

# Writes every library's kind, links and sources, one per line, for the layering check:
#   library <name> <core|ui>   link <name> <target>   source <name> <path from the top folder>
function(velmora_write_layering_map file)
  get_property(libs GLOBAL PROPERTY VELMORA_LIBRARIES)
  set(out "")
  foreach(lib ${libs})
    get_target_property(kind ${lib} VELMORA_KIND)
    get_target_property(links ${lib} VELMORA_LINK)
    get_target_property(srcs ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    string(APPEND out "library ${lib} ${kind}\n")
    foreach(l ${links})
      string(APPEND out "link ${lib} ${l}\n")
    endforeach()
    foreach(s ${srcs})
      if(NOT IS_ABSOLUTE ${s})
        set(s ${dir}/${s})
      endif()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${s})
      string(APPEND out "source ${lib} ${rel}\n")
    endforeach()
  endforeach()
  file(WRITE ${file}.new "${out}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# velmora_test(NAME <target> DIR <folder> LINK <targets...>)
# One GoogleTest program per folder; every .cpp in DIR is part of it.
function(velmora_test)
  cmake_parse_arguments(V "" "NAME;DIR" "LINK;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${V_DIR}/*.cpp ${V_DIR}/*.h)
  # A folder's tests link both its targets, where it has them.
  set(links)
  foreach(l ${V_LINK})
    foreach(t ${l} ${l}_ui)
      if(TARGET ${t})
        list(APPEND links ${t})
      endif()
    endforeach()
  endforeach()
  add_executable(${V_NAME} ${srcs} ${V_SOURCES})
  target_link_libraries(${V_NAME} PRIVATE velmora_testmain ${links} GTest::gtest GTest::gmock Qt6::Test)
  target_precompile_headers(${V_NAME} PRIVATE ${VELMORA_PCH_WIDGETS} <gtest/gtest.h>)
  set_target_properties(${V_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${V_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
