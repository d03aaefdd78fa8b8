#pragma once

#include <QDate>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPrinterInfo;
class QWidget;

// Page of the rules printout in units of 0.1 mm of the printable area.
struct RulesPageGeometry {
    int Width = 0;
    int Height = 0;
    int LineHeight = 0;
    int LinesPerPage = 0;
};
RulesPageGeometry MeasureRulesPage(QPagedPaintDevice& device);

// Draws the rules as text pages: the title on every page, the lines as they stand.
// A printer or PDF writer gets `title` as its job or document title.
bool PrintRulesTo(QPagedPaintDevice& device, const QString& title, const QStringList& lines);

// Prints the rules with their title on the default printer (or into a PDF file when there is
// none).
void PrintRules(QWidget* parent, const QString& title, const QStringList& lines);

// A window's picture for paper, with the resolution it was taken at.
struct WindowPicture {
    QPixmap Image;
    qreal DpiX = 0;
    qreal DpiY = 0;
};

// The window's client area as on screen, but on white, with the controls in `leaveOff` hidden
// and no cell of its views marked; the window is as before once the picture is taken.
WindowPicture TakeWindowPicture(QWidget* window, const std::vector<QWidget*>& leaveOff);

// One page with the picture at the top left in its size on screen (screen inches become
// printer inches); shrunk to fit a smaller paper.
bool PrintWindowPictureTo(QPagedPaintDevice& device, const WindowPicture& picture);

// The results printout of a window's picture. `date` names the PDF file offered when no
// printer is installed; without one, today.
void PrintResults(QWidget* parent, const WindowPicture& picture, const QDate& date = QDate());

// Prints on the default printer, or, when there is none, offers a PDF file named like
// `pdfName` in the data folder. `what` names the printout in messages ("die Spielergebnisse").
void PrintDocument(QWidget* parent, const QString& what, const QString& pdfName,
                   const std::function<bool(QPagedPaintDevice&)>& draw);

// Tests replace the default printer lookup, so that no real printer is ever used.
using PrinterLookup = std::function<QPrinterInfo()>;
void SetPrinterLookupForTesting(PrinterLookup lookup);
