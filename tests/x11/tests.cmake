# The real program on a virtual X server (Xvfb, with xprop and xdotool); skipped where no X
# server can be started.
add_executable(tst_x11windows ${CMAKE_CURRENT_LIST_DIR}/tst_x11windows.cpp)
kegloria_use_test_support(tst_x11windows)
target_compile_definitions(tst_x11windows PRIVATE
  KEGLORIA_BINARY="$<TARGET_FILE:kegloria-testmode>"
  KEGLORIA_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/../data"
  KEGLORIA_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_x11windows kegloria-testmode)
add_test(NAME tst_x11windows COMMAND tst_x11windows)
# The window manager's tools find windows by the legacy title, which Qt writes in Latin-1
# under a locale without UTF-8 ("für" turns into "fÃ¼r"): such a round runs this test in C.UTF-8.
set(x11_locale_env ${KEGLORIA_TEST_LOCALE_ENV})
if(NOT KEGLORIA_TEST_LOCALE MATCHES "[Uu][Tt][Ff]-?8$")
  set(x11_locale_env "LC_ALL=C.UTF-8" "LANG=C.UTF-8")
endif()
set_tests_properties(tst_x11windows PROPERTIES
  ENVIRONMENT "${x11_locale_env};QT_LOGGING_RULES=qt.qpa.*=false"
  SKIP_REGULAR_EXPRESSION "SKIP   : "
  TIMEOUT 300)
