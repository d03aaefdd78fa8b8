#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class TFormHandbuch;
}

// The program's manual: our own HTML from the resources, with a table of contents.
class TFormHandbuch : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHandbuch(QWidget* parent = nullptr);
    ~TFormHandbuch() override;

    // Brings the chapter (the name of its anchor, "kasse") to the top of the view.
    void ShowChapter(const QString& chapter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void linkClicked(const QUrl& url);

    QString m_chapter;

    std::unique_ptr<Ui::TFormHandbuch> m_ui;
};

// Opens the manual modally, at the chapter when one is given.
void ShowManual(QWidget* parent = nullptr, const QString& chapter = QString());

// The chapter of the manual that describes the window (or the window it belongs to); empty
// for one the manual has no chapter of its own for.
QString ManualChapterOf(const QWidget* window);

// F1 in every window of the program opens the manual at that window's chapter; the pin entry
// keeps its own F1 for the throw marks. Installed once for the application.
void InstallManualKey();
