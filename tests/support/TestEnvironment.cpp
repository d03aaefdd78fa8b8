#include "TestEnvironment.h"

#include <QLocale>
#include <QStandardPaths>

void setUpGermanTestEnvironment()
{
    setUpGermanTestEnvironment();
}
