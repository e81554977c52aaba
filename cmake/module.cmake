# The filter module: one set of sources, built once, linked into a static
# library for the tests and into the shared library that hosts load.

set(PICT_MODULE_SOURCES
  filter/entry_points.cpp
  reader/bitmap_setup.cpp
  reader/canvas_decoder.cpp
  reader/canvas_geometry.cpp
  reader/file_cursor.cpp
  reader/load_blocks.cpp
  reader/opcode_scanner.cpp
  reader/opcode_stream.cpp
  reader/opcode_table.cpp
  reader/packbits_decoder.cpp
  reader/picture_header.cpp
  reader/picture_info.cpp
  reader/picture_load.cpp
  reader/pixel_map.cpp
  reader/pixel_pattern.cpp
  reader/record_geometry.cpp
  reader/record_rows.cpp
  reader/row_form.cpp
  reader/row_placement.cpp
  reader/row_reader.cpp
  writer/output_buffer.cpp
  writer/map_layout.cpp
  writer/packbits_encoder.cpp
  writer/picture_header_writer.cpp
  writer/picture_save.cpp
)

add_library(pictfilter_objects OBJECT ${PICT_MODULE_SOURCES})
target_include_directories(pictfilter_objects PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(pictfilter_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# Nothing may unwind across the host boundary, and the module asks no type
# questions at run time.
target_compile_options(pictfilter_objects PRIVATE -fno-exceptions -fno-rtti)
pict_warnings(pictfilter_objects)

add_library(pictfilter_module STATIC $<TARGET_OBJECTS:pictfilter_objects>)
target_include_directories(pictfilter_module PUBLIC ${PROJECT_SOURCE_DIR})

if(NOT WIN32)
  # Exports the three entry points and nothing else; the kernel services
  # stay undefined for the loading process to supply.
  add_library(pictfilter SHARED $<TARGET_OBJECTS:pictfilter_objects>)
  # Hosts see the public header; they must export the nine kernel services
  # from their executable for the module to find them.
  target_include_directories(pictfilter INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
  set_target_properties(pictfilter PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INTERFACE_LINK_OPTIONS "-Wl,--export-dynamic")
  target_link_options(pictfilter PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/filter/pictfilter.map
    -static-libstdc++ -static-libgcc)
  set_target_properties(pictfilter PROPERTIES
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/filter/pictfilter.map)
endif()
