# The printing test reads its PDF output back.
find_package(Qt6 REQUIRED COMPONENTS Pdf)
target_link_libraries(tst_printing PRIVATE Qt6::Pdf)

# The windows once more at one and a half times the size, as on a high-resolution desktop.
add_test(NAME tst_presentation_scaled COMMAND tst_presentation nothingIsCutOrTouchesAnEdge windowsOpenCentred)
set_tests_properties(tst_presentation_scaled PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
# The season table's columns reached by keyboard at one and a half times the size.
add_test(NAME tst_seasondialog_scaled COMMAND tst_seasondialog tableReachesEveryColumnByKeyboard)
set_tests_properties(tst_seasondialog_scaled PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
