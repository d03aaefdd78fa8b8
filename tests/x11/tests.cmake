# The real program on a virtual X server (Xvfb, with xprop and xdotool); skipped where no X
# server can be started.
add_executable(tst_x11windows ${CMAKE_CURRENT_LIST_DIR}/tst_x11windows.cpp)
target_link_libraries(tst_x11windows PRIVATE Qt6::Core Qt6::Test)
target_compile_definitions(tst_x11windows PRIVATE
  KEGLORIA_BINARY="$<TARGET_FILE:kegloria-testmode>"
  KEGLORIA_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/../data"
  KEGLORIA_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_x11windows kegloria-testmode)
add_test(NAME tst_x11windows COMMAND tst_x11windows)
set_tests_properties(tst_x11windows PROPERTIES
  ENVIRONMENT "${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false"
  SKIP_REGULAR_EXPRESSION "SKIP   : "
  TIMEOUT 300)
