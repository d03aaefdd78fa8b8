# The printing test reads its PDF output back.
find_package(Qt6 REQUIRED COMPONENTS Pdf)
target_link_libraries(tst_printing PRIVATE Qt6::Pdf)

# The windows once more at one and a half times the size, as on a high-resolution desktop.
add_test(NAME tst_presentation_scaled COMMAND tst_presentation nothingIsCutOrTouchesAnEdge windowsOpenCentred)
set_tests_properties(tst_presentation_scaled PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
# The cash windows build their game days and ledgers with the core's and the ledger's fixtures.
target_include_directories(tst_kasse PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core ${CMAKE_CURRENT_LIST_DIR}/../ledger)
