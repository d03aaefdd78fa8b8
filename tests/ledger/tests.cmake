# Payments, open amounts and the cash book against real SQLite files.
file(GLOB ledger_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(src IN LISTS ledger_tests)
  get_filename_component(name ${src} NAME_WE)
  kegloria_add_test(NAME ${name} SOURCES ${src} ${CMAKE_CURRENT_LIST_DIR}/LedgerTestSupport.h)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
  target_link_libraries(${name} PRIVATE kegloria_ledger)
endforeach()
