/*
 * Sets process-wide Qt defaults, so one early call suffices.
 */
#include "TestEnvironment.h"

#include <QLocale>
#include <QStandardPaths>

void setUpGermanTestEnvironment()
{
    // QLocale objects default-constructed earlier keep their old locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStandardPaths::setTestModeEnabled(true);
}
