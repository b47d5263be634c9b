# The release: presenceTrail.dll, trail.exe (the archive reader) and the
# user guide in Polish and English, packed as a ZIP by CPack:
#   cmake --build build --target package  ->  build/release/presenceTrail-<version>-win64.zip
# (scripts/release makes it from a build of its own, without the tests).

# The guides reach Windows users with Windows line ends.
foreach(language pl en)
    configure_file(${CMAKE_SOURCE_DIR}/docs/user-guide-${language}.txt
                   ${CMAKE_BINARY_DIR}/release-files/user-guide-${language}.txt
                   @ONLY NEWLINE_STYLE CRLF)
endforeach()

install(FILES $<TARGET_FILE:presenceTrail> DESTINATION . COMPONENT plugin)
# trail.exe goes in without its symbol tables, as the DLL is linked.
install(TARGETS trail RUNTIME DESTINATION . COMPONENT plugin)
install(FILES ${CMAKE_BINARY_DIR}/release-files/user-guide-pl.txt
        DESTINATION . RENAME INSTRUKCJA.txt COMPONENT plugin)
install(FILES ${CMAKE_BINARY_DIR}/release-files/user-guide-en.txt
        DESTINATION . RENAME GUIDE.txt COMPONENT plugin)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME presenceTrail)
set(CPACK_PACKAGE_VENDOR "presenceTrail developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME presenceTrail-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/release)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL plugin)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
