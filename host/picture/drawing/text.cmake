# Text of QuickDraw pictures: Mac Roman runs drawn by Pango on a Cairo
# context, in installed fonts that stand in for the Macintosh ones.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo fontconfig)
add_library(pict_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/font_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mac_roman.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbol_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_run.cpp)
target_include_directories(pict_text PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pict_text PUBLIC PkgConfig::PANGOCAIRO)
pict_warnings(pict_text)
