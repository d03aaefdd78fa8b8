#pragma once

#include <QDate>
#include <QStringList>
#include <functional>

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

// The rules dialog's "Drucken": prints its memo under its caption on the default printer
// (or into a PDF file when there is none); both dialog buttons stay disabled meanwhile.
void PrintRules(QWidget* dialog);

// One page with the window's client area at its on-screen size, taken with the command
// buttons, the help check box and the variant buttons hidden on a white background; the
// window is restored as soon as the image is taken, whatever happens afterwards.
bool PrintWindowImageTo(QPagedPaintDevice& device, QWidget* window);

// The main window's "&Drucken". `date` names the PDF file offered when no printer is
// installed; without one, today.
void PrintResults(QWidget* window, const QDate& date = QDate());

// Prints on the default printer, or, when there is none, offers a PDF file named like
// `pdfName` in the data folder. `what` names the printout in messages ("die Spielergebnisse").
void PrintDocument(QWidget* parent, const QString& what, const QString& pdfName,
                   const std::function<bool(QPagedPaintDevice&)>& draw);

// Tests replace the default printer lookup, so that no real printer is ever used.
using PrinterLookup = std::function<QPrinterInfo()>;
void SetPrinterLookupForTesting(PrinterLookup lookup);
