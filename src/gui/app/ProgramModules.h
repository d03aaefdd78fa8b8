#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// Parts of the program that many evenings never need (the intro's media playback, printing)
// live in modules of their own, loaded at their first use rather than at start-up. A module
// lies beside the program in its build folder, and in lib/kegloria when installed.

// The function `name` of the module `module` (its file name without "lib" and suffix), or null
// with the German reason in `error`. A module once loaded stays loaded.
QFunctionPointer ResolveModuleFunction(const QString& module, const char* name, QString* error = nullptr);

// Starts loading the module on a thread of its own, for work that will need it soon and has
// other things to do first; ResolveModuleFunction then waits for it. Quietly does nothing more
// when the module cannot be loaded: its caller hears why when resolving.
void PreloadModule(const QString& module);

// Tests look for modules only in `folders` (none: where the program looks) and load them anew.
void SetModuleFoldersForTesting(const QStringList& folders);
