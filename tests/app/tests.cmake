# Start-up tests: the intro form in process, and the real program started as a process
# (single instance, development mode, an installed copy).
set(app_test_env "QT_QPA_PLATFORM=offscreen" ${KEGLORIA_TEST_LOCALE_ENV} "QT_LOGGING_RULES=qt.qpa.*=false")

add_executable(tst_formintro ${CMAKE_CURRENT_LIST_DIR}/tst_formintro.cpp)
target_link_libraries(tst_formintro PRIVATE Qt6::Multimedia Qt6::MultimediaWidgets)
kegloria_find_modules(tst_formintro)
target_compile_definitions(tst_formintro PRIVATE KEGLORIA_SHORT_CLIP="${CMAKE_SOURCE_DIR}/tests/data/intro-short.avi")
add_test(NAME tst_formintro COMMAND tst_formintro)
set_tests_properties(tst_formintro PROPERTIES ENVIRONMENT "${app_test_env}" TIMEOUT 120)

add_executable(tst_startup ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp)
kegloria_use_test_support(tst_startup)
# The test build of the program, whose hooks the test steers; the installed program is checked
# to have none.
target_compile_definitions(tst_startup PRIVATE
  KEGLORIA_BINARY="$<TARGET_FILE:kegloria-testmode>"
  KEGLORIA_INSTALLED_NAME="$<TARGET_FILE_NAME:kegloria>"
  KEGLORIA_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KEGLORIA_SHORT_CLIP="${CMAKE_SOURCE_DIR}/tests/data/intro-short.avi"
  KEGLORIA_CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(tst_startup kegloria kegloria-testmode)
add_test(NAME tst_startup COMMAND tst_startup)
set_tests_properties(tst_startup PROPERTIES ENVIRONMENT "${app_test_env}" TIMEOUT 180)
