# Payments, open amounts and the cash book against real SQLite files, and the same tests once more
# against a throw-away PostgreSQL cluster (the club server).
file(GLOB ledger_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(src IN LISTS ledger_tests)
  get_filename_component(name ${src} NAME_WE)
  kegloria_add_test(NAME ${name} SOURCES ${src})
  target_link_libraries(${name} PRIVATE kegloria_ledger)
endforeach()

set(postgresql_state ${CMAKE_BINARY_DIR}/postgresql-test)
set(postgresql_cluster ${CMAKE_CURRENT_LIST_DIR}/postgresql-cluster.sh)
add_test(NAME postgresql_start COMMAND ${postgresql_cluster} start ${postgresql_state})
add_test(NAME postgresql_stop COMMAND ${postgresql_cluster} stop ${postgresql_state})
set_tests_properties(postgresql_start PROPERTIES FIXTURES_SETUP postgresql TIMEOUT 120)
set_tests_properties(postgresql_stop PROPERTIES FIXTURES_CLEANUP postgresql)
# What opening a file tells and its checks have no server counterpart; those are in tst_ledgerserver.
foreach(name tst_payments tst_cashbook tst_ledgercsv tst_ledgerwriters tst_ledgerserver)
  add_test(NAME ${name}_postgresql COMMAND ${name})
  set_tests_properties(${name}_postgresql PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV};KEGLORIA_TEST_POSTGRESQL=${postgresql_state}"
    FIXTURES_REQUIRED postgresql TIMEOUT 300)
endforeach()
