# Installs changelog.gz for the package of our own making: one entry for the version, dated
# by the last commit (now, outside a git checkout). Run by the installation.
execute_process(COMMAND git -C "${KEGLORIA_CHANGELOG_SOURCE_DIR}" log -1 --format=%cD
  OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed ERROR_QUIET)
if(NOT failed EQUAL 0 OR changed STREQUAL "")
  string(TIMESTAMP changed "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
set(changelog "${KEGLORIA_CHANGELOG_WORK_DIR}/changelog")
file(WRITE "${changelog}" "\
kegloria (${KEGLORIA_CHANGELOG_VERSION}) unstable; urgency=medium

  * Kegloria ${KEGLORIA_CHANGELOG_VERSION}.

 -- Kegloria <kegloria@example.org>  ${changed}
")
# gzip -n: no name and no time in the header, so the same changelog gives the same bytes.
execute_process(COMMAND gzip -9n -c "${changelog}" OUTPUT_FILE "${changelog}.gz" RESULT_VARIABLE failed)
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "gzip ${changelog}: ${failed}")
endif()
file(INSTALL "${changelog}.gz" DESTINATION "${KEGLORIA_CHANGELOG_DESTINATION}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
