# The Debian package, made by CPack from the installation: `cpack -G DEB` in a build folder, or
# tools/make-deb.sh. The documents Debian asks for are installed here with the program.
set(KEGLORIA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kegloria)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${KEGLORIA_DOC_DIR})
# The changelog is dated by the last commit at the time of installing, not of configuring.
install(CODE "
  set(KEGLORIA_CHANGELOG_VERSION \"${PROJECT_VERSION}\")
  set(KEGLORIA_CHANGELOG_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(KEGLORIA_CHANGELOG_WORK_DIR \"${CMAKE_CURRENT_BINARY_DIR}/packaging\")
  set(KEGLORIA_CHANGELOG_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${KEGLORIA_DOC_DIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/InstallChangelog.cmake\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kegloria)
# All four parts: CPack would take three.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kegloria)
set(CPACK_PACKAGE_CONTACT "Kegloria <kegloria@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders as Debian has them, whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries that the program and the modules it loads at their first use link come from
# dpkg-shlibdeps. Qt loads the SQLite driver, GStreamer's base plug-ins (without them the media
# player cannot even start) and its German texts only at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, gstreamer1.0-plugins-base, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "libqt6sql6-psql, libcanberra0, sound-theme-freedesktop, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cash box of a bowling club's game day (German)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Kegloria keeps a ten-pin bowling club's cash box for one game day. The
throws of every player are typed frame by frame and scored at once; the
program works out what each player pays for the pins he fell short of 300,
for the strikes of the others and for his own fouls.

Game days are saved, loaded and printed; a season overview with charts,
CSV exports and a German manual are included. The program speaks German.")

include(CPack)
