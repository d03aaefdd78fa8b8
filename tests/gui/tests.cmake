# The printing test reads its PDF output back.
find_package(Qt6 REQUIRED COMPONENTS Pdf)
target_link_libraries(tst_printing PRIVATE Qt6::Pdf)
