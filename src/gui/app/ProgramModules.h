#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Parts of the program that many evenings never need (the intro's media playback, printing,
// the season's charts) live in Qt plugins of their own, loaded at their first use rather than
// at start-up. A module lies beside the program in its build folder, and in lib/kegloria when
// installed. Each offers one interface, declared in the header of the family it serves.

// The object of the module `module` (its file name without "lib" and suffix) that offers the
// interface `iid`, or null with the German reason in `error`. A module once loaded stays loaded.
QObject* ModuleObject(const QString& module, const char* iid, QString* error = nullptr);

// The module's object as the interface it offers, or null with the reason in `error`.
template <class Interface> Interface* ModuleInterface(const QString& module, QString* error = nullptr)
{
    return qobject_cast<Interface*>(ModuleObject(module, qobject_interface_iid<Interface*>(), error));
}

// Starts loading the module on the thread pool, for work that will need it soon and has other
// things to do first; ModuleObject then waits for it. Quietly does nothing more when the module
// cannot be loaded: its caller hears why when asking for the module's object.
void PreloadModule(const QString& module);

// Tests look for modules only in `folders` (none: where the program looks) and load them anew.
void SetModuleFoldersForTesting(const QStringList& folders);
