# Runs the real program's command line as a process.
add_executable(tst_commandline ${CMAKE_CURRENT_LIST_DIR}/tst_commandline.cpp)
target_link_libraries(tst_commandline PRIVATE kegloria_ledger)
kegloria_use_test_support(tst_commandline)
# The installed program for the commands; its test build where a window has to end by itself.
target_compile_definitions(tst_commandline PRIVATE KEGLORIA_PROGRAM="$<TARGET_FILE:kegloria>"
  KEGLORIA_TEST_PROGRAM="$<TARGET_FILE:kegloria-testmode>")
add_dependencies(tst_commandline kegloria kegloria-testmode)
add_test(NAME tst_commandline COMMAND tst_commandline)
set_tests_properties(tst_commandline PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV}" TIMEOUT 120)
# The ledger's commands once more with the ledger on the test cluster (see tests/ledger).
add_test(NAME tst_commandline_postgresql COMMAND tst_commandline ledgerCommandsReadTheClubServer)
set_tests_properties(tst_commandline_postgresql PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV};KEGLORIA_TEST_POSTGRESQL=${CMAKE_BINARY_DIR}/postgresql-test"
  FIXTURES_REQUIRED postgresql TIMEOUT 120)
