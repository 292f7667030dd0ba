# What `cmake --install` puts where, and the Debian package built from it (scripts/package).
# The compatibility kit (test server, stand-in client library, command server) is a development
# tool and is never installed.

set(lumara_datadir ${CMAKE_INSTALL_DATADIR}/lumara)

# The program finds lucmd next to it when installed outside the system's library folders.
file(RELATIVE_PATH lumara_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(lumara PROPERTIES INSTALL_RPATH "$ORIGIN/${lumara_lib_from_bin}")

install(TARGETS lumara lumara-format RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET lucmd)
    install(TARGETS lucmd LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# Shipped data: the form workbooks, the example report definitions and the routine samples.
file(GLOB lumara_forms ${PROJECT_SOURCE_DIR}/resources/xlsdef/*.xlsx
    ${PROJECT_SOURCE_DIR}/resources/xlsdef/*.def)
install(FILES ${lumara_forms} DESTINATION ${lumara_datadir}/xlsdef)
install(FILES ${PROJECT_SOURCE_DIR}/resources/help/lumara.html DESTINATION ${lumara_datadir}/help)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/sample)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/sample/ DESTINATION ${lumara_datadir}/sample)
endif()

# Desktop integration.
set(lumara_app_id com.quorvant.lumara)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${lumara_app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${lumara_app_id}.metainfo.xml
    ${PROJECT_BINARY_DIR}/${lumara_app_id}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${lumara_app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/icons/${size}x${size}/lumara.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/lumara.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Help: the manual pages and the read-me.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/lumara.1
    ${PROJECT_SOURCE_DIR}/resources/desktop/lumara-format.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumara)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumara)
set(CPACK_PACKAGE_VENDOR Quorvant)
set(CPACK_PACKAGE_CONTACT "Quorvant <lumara@quorvant.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Workbench for HiRDB developers and administrators")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# Library dependencies are read off the binaries; what they load at run time is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unixodbc, fonts-noto-cjk, qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
