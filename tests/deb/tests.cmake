# Builds the Debian package from this build's program with tools/make-deb.sh and checks it;
# skipped where dpkg-dev, lintian, appstream or desktop-file-utils are missing.
add_executable(tst_debpackage ${CMAKE_CURRENT_LIST_DIR}/tst_debpackage.cpp)
kegloria_use_test_support(tst_debpackage)
target_compile_definitions(tst_debpackage PRIVATE
  KEGLORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KEGLORIA_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KEGLORIA_PROGRAM="$<TARGET_FILE:kegloria>"
  KEGLORIA_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_debpackage kegloria)
add_test(NAME tst_debpackage COMMAND tst_debpackage)
set_tests_properties(tst_debpackage PROPERTIES
  ENVIRONMENT "${KEGLORIA_TEST_LOCALE_ENV}"
  SKIP_REGULAR_EXPRESSION "SKIP   : "
  TIMEOUT 300)
