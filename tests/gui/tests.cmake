# The printing test reads its PDF output back.
find_package(Qt6 REQUIRED COMPONENTS Pdf)
target_link_libraries(tst_printing PRIVATE Qt6::Pdf)

# The windows on a desktop's screen of 1280x900 as the X11 test has it, not on the offscreen
# platform's 800x800: the Kasse is wider than that, and a window wider than its screen is never
# centred.
function(kegloria_offscreen_screen name width height)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.json
    "{ \"screens\": [ { \"name\": \"${name}\", \"x\": 0, \"y\": 0, \"width\": ${width}, \"height\": ${height} } ] }\n")
endfunction()
kegloria_offscreen_screen(desktop-screen 1280 900)
kegloria_offscreen_screen(desktop-screen-scaled 1920 1350)
set_tests_properties(tst_presentation PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/desktop-screen.json;${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false")
# The windows once more at one and a half times the size, as on a high-resolution desktop.
add_test(NAME tst_presentation_scaled COMMAND tst_presentation nothingIsCutOrTouchesAnEdge windowsOpenCentred)
set_tests_properties(tst_presentation_scaled PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/desktop-screen-scaled.json;${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
# The season table's columns reached by keyboard at one and a half times the size.
add_test(NAME tst_seasondialog_scaled COMMAND tst_seasondialog tableReachesEveryColumnByKeyboard)
set_tests_properties(tst_seasondialog_scaled PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;${KEGLORIA_TEST_LOCALE_ENV};QT_LOGGING_RULES=qt.qpa.*=false;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
