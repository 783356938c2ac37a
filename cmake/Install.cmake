# cmake --install: the program, the demo catalogue (as velmorandis-demo-site, with its
# data), the desktop entry, the icon in every size of the hicolor theme and the
# AppStream metainfo. Only what this build made is installed.
include(GNUInstallDirs)

set(VELMORANDIS_HOME "https://velmorandis.example" CACHE STRING
    "The project's home page, named in the metainfo; the screenshot is published under it")
set(VELMORANDIS_APPSTREAM_ID "example.velmorandis.Velmorandis" CACHE STRING
    "The AppStream component id: the home page's domain reversed, then the name")

if(TARGET velmorandis)
    install(TARGETS velmorandis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/velmorandis.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/velmorandis.metainfo.xml.in
                   ${PROJECT_BINARY_DIR}/${VELMORANDIS_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${VELMORANDIS_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # hicolor/<n>x<n>/apps/velmorandis.png and hicolor/scalable/apps/velmorandis.svg,
    # as tools/artwork draws them.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

if(TARGET demo-site)
    install(PROGRAMS $<TARGET_FILE:demo-site> DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME velmorandis-demo-site)
    # Found by the installed program beside its own folder: ../share/velmorandis/demo-site.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/demo-site/data/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorandis/demo-site)
endif()
