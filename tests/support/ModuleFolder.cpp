// Tests run from their own folder: the program's modules are found in the build folder.
#include <QCoreApplication>

static void addModuleFolder()
{
    QCoreApplication::addLibraryPath(QStringLiteral(KEGLORIA_MODULE_DIR));
}
Q_COREAPP_STARTUP_FUNCTION(addModuleFolder)
