/*
 * Loads shared libraries at run time and looks up functions in them by name. ResolveModuleFunction
 * asks loadModule, which tries the folders in order and keeps a loaded library in a static table,
 * so that later calls skip the search. A failure returns null and, if the caller passed a string
 * for it, a message with the reason.
 */
#include "ProgramModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>

namespace
{

QStringList& foldersForTesting()
{
    static QStringList folders;
    return folders;
}

QHash<QString, QLibrary*>& loadedModules()
{
    static QHash<QString, QLibrary*> loaded;
    return loaded;
}

QStringList moduleFolders()
{
    if (!foldersForTesting().isEmpty())
        return foldersForTesting();
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Then Qt's library paths, where tests add their build folder.
    return QStringList{programFolder,
                       QDir::cleanPath(programFolder + QStringLiteral("/" KEGLORIA_MODULE_FOLDER))} +
           QCoreApplication::libraryPaths();
}

QLibrary* loadModule(const QString& module, QString* error)
{
    QHash<QString, QLibrary*>& loaded = loadedModules();
    if (QLibrary* library = loaded.value(module))
        return library;
    // Stands when no folder holds a matching file; otherwise the last file that failed to load
    // gives the reason.
    QString reason = QStringLiteral("Die Datei fehlt.");
    for (const QString& folder : moduleFolders()) {
        // QLibrary adds the platform's prefix and suffix to the bare module name itself.
        auto* library = new QLibrary(QDir(folder).filePath(module));
        if (library->load()) {
            loaded.insert(module, library);
            return library;
        }
        // The reason of a file that is there but does not load says more than a missing one.
        const QStringList candidates{module + QStringLiteral(".*"),
                                     QStringLiteral("lib") + module + QStringLiteral(".*")};
        if (!QDir(folder).entryList(candidates, QDir::Files).isEmpty())
            reason = library->errorString();
        delete library;
    }
    // Both texts go in with one arg() call, so a percent sign in the reason is not taken for a
    // placeholder.
    if (error)
        *error = QStringLiteral("Der Programmteil „%1“ konnte nicht geladen werden.\r%2").arg(module, reason);
    return nullptr;
}

} // namespace

QFunctionPointer ResolveModuleFunction(const QString& module, const char* name, QString* error)
{
    QLibrary* library = loadModule(module, error);
    if (!library)
        return nullptr;
    // A missing function leaves the library loaded and in the table.
    const QFunctionPointer function = library->resolve(name);
    if (!function && error)
        *error = QStringLiteral("Der Programmteil „%1“ ist unvollständig.\r%2")
                     .arg(module, library->errorString());
    return function;
}

void SetModuleFoldersForTesting(const QStringList& folders)
{
    // An empty list brings back the normal search.
    foldersForTesting() = folders;
    // Forgotten, not unloaded: code of a module may still be in use.
    loadedModules().clear();
}
