#include "app/ProgramModules.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QtConcurrent>

namespace
{

QStringList& foldersForTesting()
{
    static QStringList folders;
    return folders;
}

// Modules may be loaded on the thread pool: the table and the folders are shared.
QMutex& modulesMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QPluginLoader*>& loadedModules()
{
    static QHash<QString, QPluginLoader*> loaded;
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

// Under the modules' mutex.
QPluginLoader* loadModule(const QString& module, QString* error)
{
    QHash<QString, QPluginLoader*>& loaded = loadedModules();
    if (QPluginLoader* loader = loaded.value(module))
        return loader;
    QString reason = QStringLiteral("Die Datei fehlt.");
    for (const QString& folder : moduleFolders()) {
        // Without a suffix: the loader adds the system's ("lib", ".so").
        auto* loader = new QPluginLoader(QDir(folder).filePath(module));
        if (loader->load()) {
            // Loaded on the thread pool, it still belongs to the program's main thread.
            if (QCoreApplication* app = QCoreApplication::instance())
                loader->moveToThread(app->thread());
            loaded.insert(module, loader);
            return loader;
        }
        // The reason of a file that is there but does not load says more than a missing one.
        const QStringList candidates{module + QStringLiteral(".*"),
                                     QStringLiteral("lib") + module + QStringLiteral(".*")};
        if (!QDir(folder).entryList(candidates, QDir::Files).isEmpty())
            reason = loader->errorString();
        delete loader;
    }
    if (error)
        *error = QStringLiteral("Der Programmteil „%1“ konnte nicht geladen werden.\r%2").arg(module, reason);
    return nullptr;
}

QFuture<void>& preloading()
{
    static QFuture<void> future;
    return future;
}

} // namespace

QObject* ModuleObject(const QString& module, const char* iid, QString* error)
{
    const QMutexLocker locker(&modulesMutex());
    QPluginLoader* loader = loadModule(module, error);
    if (!loader)
        return nullptr;
    // Made here rather than on the thread pool, so that it lives on the main thread.
    QObject* object = loader->instance();
    if (object && object->qt_metacast(iid))
        return object;
    if (error)
        *error = QStringLiteral("Der Programmteil „%1“ ist unvollständig.\r%2")
                     .arg(module, object ? QStringLiteral("Er bietet „%1“ nicht.").arg(QLatin1String(iid))
                                         : loader->errorString());
    return nullptr;
}

void PreloadModule(const QString& module)
{
    {
        const QMutexLocker locker(&modulesMutex());
        if (loadedModules().contains(module))
            return;
    }
    // An earlier load has long ended (or fails again now): one at a time. The pool is waited
    // for at the program's end, so that no load runs on into the tear-down.
    preloading().waitForFinished();
    preloading() = QtConcurrent::run([module] {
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
