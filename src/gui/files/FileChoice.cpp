/*
 * Asks for a path to save to through one replaceable function kept for the whole process, or Qt's
 * file dialog while that function is empty.
 */
#include "files/FileChoice.h"

#include <QFileDialog>

namespace
{

FileChoiceHook& fileChoiceHook()
{
    static FileChoiceHook hook;
    return hook;
}

} // namespace

QString ChooseSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                           const QString& filter)
{
    if (fileChoiceHook())
        return fileChoiceHook()(caption, suggestedPath);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

void SetFileChoiceHook(FileChoiceHook hook)
{
    fileChoiceHook() = std::move(hook);
}
