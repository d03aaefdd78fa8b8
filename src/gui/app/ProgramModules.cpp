#include "app/ProgramModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <thread>

namespace
{

QStringList& foldersForTesting()
{
    static QStringList folders;
    return folders;
}

// Modules may be loaded on a thread of their own: the table and the folders are shared.
QMutex& modulesMutex()
{
    static QMutex mutex;
    return mutex;
}

// Joined at the program's end, so that no load runs on into the program's tear-down.
struct Preload {
    Preload() { modulesMutex(); }
    ~Preload()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
};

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
    QString reason = QStringLiteral("Die Datei fehlt.");
    for (const QString& folder : moduleFolders()) {
        auto* library = new QLibrary(QDir(folder).filePath(module));
        if (library->load()) {
            // Loaded on a thread of its own, it still belongs to the program's main thread.
            if (QCoreApplication* app = QCoreApplication::instance())
                library->moveToThread(app->thread());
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
    if (error)
        *error = QStringLiteral("Der Programmteil „%1“ konnte nicht geladen werden.\r%2").arg(module, reason);
    return nullptr;
}

} // namespace

QFunctionPointer ResolveModuleFunction(const QString& module, const char* name, QString* error)
{
    const QMutexLocker locker(&modulesMutex());
    QLibrary* library = loadModule(module, error);
    if (!library)
        return nullptr;
    const QFunctionPointer function = library->resolve(name);
    if (!function && error)
        *error = QStringLiteral("Der Programmteil „%1“ ist unvollständig.\r%2")
                     .arg(module, library->errorString());
    return function;
}

void PreloadModule(const QString& module)
{
    static Preload preload;
    // An earlier load has long ended (or fails again now): one thread at a time.
    if (preload.thread.joinable())
        preload.thread.join();
    {
        const QMutexLocker locker(&modulesMutex());
        if (loadedModules().contains(module))
            return;
    }
    preload.thread = std::thread([module] {
        const QMutexLocker locker(&modulesMutex());
        loadModule(module, nullptr);
    });
}

void SetModuleFoldersForTesting(const QStringList& folders)
{
    const QMutexLocker locker(&modulesMutex());
    foldersForTesting() = folders;
    // Forgotten, not unloaded: code of a module may still be in use.
    loadedModules().clear();
}
