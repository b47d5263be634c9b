# presenceTrail.dll: the plug-in the messenger loads.

# Import library for the host's SQLite module, made from the project's own
# list of the functions the plug-in calls.
set(sq3_imports ${CMAKE_BINARY_DIR}/libsq3_imports.a)
add_custom_command(
    OUTPUT ${sq3_imports}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${CMAKE_SOURCE_DIR}/archive/libSQ3.def
            --output-lib ${sq3_imports} --dllname libSQ3.module
    DEPENDS ${CMAKE_SOURCE_DIR}/archive/libSQ3.def
    COMMENT "Import library for libSQ3.module")
add_custom_target(sq3_imports DEPENDS ${sq3_imports})

# The plug-in's version, spelled once: the project's, made into a header
# of the build tree for the information record and the version resource.
set(presence_generated ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/plugin/version.h.in ${presence_generated}/plugin/version.h
               @ONLY)

# The plug-in's code, compiled once: linked into the DLL, and into the
# tests that drive its inner functions directly.
add_library(presence_objects OBJECT
    plugin/plugin.cpp
    archive/archive.cpp
    archive/host_log.cpp
    archive/writer_turn.cpp
    archive/recorder.cpp
    archive/utf16_text.cpp
    page/column_values.cpp
    page/contact_tree.cpp
    page/field_text.cpp
    page/history_list.cpp
    page/page_frame.cpp)
target_include_directories(presence_objects PUBLIC ${CMAKE_SOURCE_DIR} ${presence_generated})
target_compile_options(presence_objects PRIVATE -O2 -ffunction-sections -fdata-sections)
add_dependencies(presence_objects sq3_imports)
set(presence_libraries ${sq3_imports} comctl32)

# The network icons, the context menu and the version record. windres
# looks for the bitmaps in the include folders.
set(presence_resource_inputs resource_ids.h network_gg.bmp network_tlen.bmp network_xmpp.bmp
    network_other.bmp)
list(TRANSFORM presence_resource_inputs PREPEND ${CMAKE_SOURCE_DIR}/resources/)
list(APPEND presence_resource_inputs ${CMAKE_SOURCE_DIR}/plugin/texts.h
     ${presence_generated}/plugin/version.h)
set_source_files_properties(resources/presenceTrail.rc PROPERTIES
    OBJECT_DEPENDS "${presence_resource_inputs}")

add_library(presenceTrail SHARED
    $<TARGET_OBJECTS:presence_objects>
    resources/presenceTrail.rc
    plugin/presenceTrail.def)
target_include_directories(presenceTrail PRIVATE ${CMAKE_SOURCE_DIR} ${presence_generated}
                           ${CMAKE_SOURCE_DIR}/resources)
set_target_properties(presenceTrail PROPERTIES PREFIX "" OUTPUT_NAME presenceTrail)
target_link_libraries(presenceTrail PRIVATE ${presence_libraries})
# Only what the plug-in uses of the static runtimes, and no symbol tables.
target_link_options(presenceTrail PRIVATE -Wl,--gc-sections -s)
