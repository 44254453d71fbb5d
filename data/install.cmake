# Installing: the program, its desktop entry, the type of KiSS CNF files,
# the icon and the manual page, where desktops and man look for them.
include(GNUInstallDirs)

# The icon is drawn once as SVG; the fixed sizes are rendered from it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(PUPALO_ICON_PNGS)
foreach(size 48 128 256)
  set(png ${CMAKE_BINARY_DIR}/data/icons/${size}/pupalo.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/icons/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/data/pupalo.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/data/pupalo.svg
    COMMENT "Rendering the ${size}x${size} icon")
  list(APPEND PUPALO_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(pupalo_icons ALL DEPENDS ${PUPALO_ICON_PNGS})

configure_file(${CMAKE_SOURCE_DIR}/data/pupalo.1.in ${CMAKE_BINARY_DIR}/data/pupalo.1 @ONLY)

install(TARGETS pupalo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/pupalo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/pupalo-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pupalo.xml)
install(FILES ${CMAKE_SOURCE_DIR}/data/pupalo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/data/pupalo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop learns of the new type and entry at once. A package build
# (DESTDIR) leaves that to the package system's own triggers.
install(CODE "set(PUPALO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    if(IS_ABSOLUTE "${PUPALO_DATADIR}")
      set(data "${PUPALO_DATADIR}")
    else()
      set(data "${CMAKE_INSTALL_PREFIX}/${PUPALO_DATADIR}")
    endif()
    find_program(UPDATE_MIME_DATABASE update-mime-database)
    find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
    find_program(GTK_UPDATE_ICON_CACHE gtk-update-icon-cache)
    if(UPDATE_MIME_DATABASE)
      execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${data}/mime")
    endif()
    if(UPDATE_DESKTOP_DATABASE)
      execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" -q "${data}/applications")
    endif()
    if(GTK_UPDATE_ICON_CACHE AND EXISTS "${data}/icons/hicolor/index.theme")
      execute_process(COMMAND "${GTK_UPDATE_ICON_CACHE}" -q -t "${data}/icons/hicolor")
    endif()
  endif()
]])

if(PUPALO_TESTS)
  # Into a temporary prefix; the real sets' CNFs are checked when they are there.
  add_test(NAME install.prefix
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/install-check
            ${CMAKE_SOURCE_DIR}/../shared/kiss-sets ${CMAKE_SOURCE_DIR}/../shared/fkiss-sets)
  set_tests_properties(install.prefix PROPERTIES TIMEOUT 120)
endif()
