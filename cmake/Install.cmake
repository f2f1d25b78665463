# What `cmake --install` and the Debian package put on a desktop: the two programs, the desktop
# entry, the icon in the hicolor theme, the AppStream metainfo and the manual pages.
# velin-plan stays a build tool: it only makes the built-in book's source.
include(GNUInstallDirs)

set(VELIN_APP_ID org.example.ostrelle.Velin)

# Optimised builds install stripped programs, whatever the prefix (cmake --install --strip
# does the same for any build).
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    install(CODE "set(CMAKE_INSTALL_DO_STRIP 1)")
endif()

set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${desktop_dir}/${VELIN_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${VELIN_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/man/velin.1 ${PROJECT_SOURCE_DIR}/man/velin-book.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon: the SVG itself, and PNGs rendered from it at build time by rsvg-convert.
install(FILES ${desktop_dir}/velin.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VELIN_APP_ID}.svg)
find_program(VELIN_RSVG_CONVERT rsvg-convert)
if(VELIN_RSVG_CONVERT)
    set(icon_files)
    foreach(size 16 24 32 48 64 128 256)
        set(png ${PROJECT_BINARY_DIR}/icons/${size}/${VELIN_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}
            COMMAND ${VELIN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${desktop_dir}/velin.svg
            DEPENDS ${desktop_dir}/velin.svg
            COMMENT "Rendering the ${size} px icon"
            VERBATIM)
        list(APPEND icon_files ${png})
        install(FILES ${png}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(velin_icons ALL DEPENDS ${icon_files})
else()
    message(WARNING "rsvg-convert is missing (apt-get install librsvg2-bin): only the scalable "
                    "icon is installed")
endif()

# The Debian package: cpack -G DEB in the build folder (make deb), from what the build made.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velin)
set(CPACK_PACKAGE_VENDOR "Ostrelle")
set(CPACK_PACKAGE_CONTACT "Ostrelle <velin@ostrelle.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Daily study reader along the Hebrew calendar")
set(CPACK_PACKAGE_DESCRIPTION
    "Velin shows one book studied in daily portions: it opens on today's lesson under the\n"
    "Hebrew date and moves day by day through the study year. velin-book prints lessons and\n"
    "exports the reading plan as an iCalendar file.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://ostrelle.example.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
include(CPack)
