#include "print/Printing.h"

#include "CheckedFile.h"
#include "files/FileChoice.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "print/PrinterAccess.h"
#include "app/ProgramModules.h"
#include "widgets/StatusConfirmation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

PrinterLookup& printerLookup()
{
    static PrinterLookup lookup;
    return lookup;
}

// Null, with the reason in `error`, when the module cannot be loaded.
PrinterAccess* printerAccess(QString* error = nullptr)
{
    return ModuleInterface<PrinterAccess>(QStringLiteral("kegloria-print"), error);
}

// Only a printer needs the module; a PDF writer or a picture does not load it.
PrinterAccess* printerAccessFor(const QPagedPaintDevice& device)
{
    return device.devType() == QInternal::Printer ? printerAccess() : nullptr;
}

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text.replace(0, 1, text.at(0).toUpper());
    return text;
}

// Font heights are given in points at a fixed 96 pixels per inch, so the printout does not
// change with the desktop's scaling.
constexpr int FontResolution = 96;

QFont rulesFont(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(pointSize * FontResolution / 72.0));
    font.setBold(bold);
    return font;
}

QFont bodyFont()
{
    return rulesFont(26, false);
}

QFont headingFont()
{
    return rulesFont(32, true);
}

void setUpPage(QPainter& painter, const QPagedPaintDevice& device, const RulesPageGeometry& page)
{
    painter.setWindow(0, 0, page.Width, page.Height);
    painter.setViewport(0, 0, device.width(), device.height());
    // A line wider than the page ends at its edge.
    painter.setClipRect(0, 0, page.Width, page.Height);
    painter.setPen(Qt::black);
}

// Text positions name the top left corner of the text.
void drawTextAt(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void setJobTitle(QPagedPaintDevice& device, const QString& title)
{
    if (auto* writer = dynamic_cast<QPdfWriter*>(&device))
        writer->setTitle(title);
    else if (PrinterAccess* access = printerAccessFor(device))
        access->SetDocName(device, title);
}

bool jobFailed(QPagedPaintDevice& device)
{
    PrinterAccess* access = printerAccessFor(device);
    return access && access->JobFailed(device);
}

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Hides the controls that do not belong on paper and whitens the window; puts everything back
// as it was when it goes out of scope.
class PaperLook
{
public:
    PaperLook(QWidget* window, const std::vector<QWidget*>& leaveOff)
        : m_window(window), m_palette(window->palette()),
          m_ownPalette(window->testAttribute(Qt::WA_SetPalette)), m_autoFill(window->autoFillBackground())
    {
        for (QWidget* control : leaveOff) {
            m_hidden.push_back({control, control->isHidden()});
            control->hide();
        }
        // Paper shows no cell as current or selected: that is the screen's business. A grid's
        // headers share its selection model.
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            QItemSelectionModel* model = view->selectionModel();
            if (!model || std::any_of(m_marks.begin(), m_marks.end(),
                                      [model](const Marks& marks) { return marks.model == model; }))
                continue;
            m_marks.push_back({model, model->currentIndex(), model->selection()});
            model->clear();
        }
        QPalette white = m_palette;
        white.setColor(QPalette::Window, Qt::white);
        window->setPalette(white);
        window->setAutoFillBackground(true);
    }

    ~PaperLook()
    {
        for (const Marks& marks : m_marks) {
            if (!marks.model)
                continue;
            marks.model->setCurrentIndex(marks.current, QItemSelectionModel::NoUpdate);
            marks.model->select(marks.selection, QItemSelectionModel::ClearAndSelect);
        }
        // An inherited palette is inherited again, so later changes of the desktop's colours still reach it.
        m_window->setPalette(m_ownPalette ? m_palette : QPalette());
        m_window->setAutoFillBackground(m_autoFill);
        // Each control returns to its own state: a control hidden before stays hidden.
        for (const auto& [control, wasHidden] : m_hidden)
            control->setHidden(wasHidden);
    }
    PaperLook(const PaperLook&) = delete;
    PaperLook& operator=(const PaperLook&) = delete;

private:
    QWidget* m_window;
    QPalette m_palette;
    bool m_ownPalette;
    bool m_autoFill;
    std::vector<std::pair<QWidget*, bool>> m_hidden;
    struct Marks {
        QPointer<QItemSelectionModel> model;
        QPersistentModelIndex current;
        QItemSelection selection;
    };
    std::vector<Marks> m_marks;
};

// Where a printout goes: the default printer, or a PDF file the user chose when there is none.
// The PDF is made in memory and handed to the checked file writer once it is complete.
class PrintOutput
{
public:
    QPagedPaintDevice* device() const
    {
        if (m_printer)
            return m_printer.get();
        return m_writer.get();
    }
    bool isFile() const { return !m_path.isEmpty(); }
    QString fileName() const { return m_path; }

    // Writes the finished PDF; nothing to do for a printer.
    FileWriteResult finish()
    {
        if (!isFile())
            return {true, 0, QString()};
        m_writer.reset();
        return WriteFileReplacing(m_path, m_pdf);
    }

    // Null when the user did not want a file.
    static std::unique_ptr<PrintOutput> open(QWidget* parent, const QString& what, const QString& pdfName);

private:
    std::unique_ptr<QPagedPaintDevice> m_printer;
    QString m_path;
    QByteArray m_pdf;
    QBuffer m_buffer{&m_pdf};
    std::unique_ptr<QPdfWriter> m_writer; // declared after the buffer: written into it, destroyed before it
};

std::unique_ptr<PrintOutput> PrintOutput::open(QWidget* parent, const QString& what, const QString& pdfName)
{
    auto output = std::make_unique<PrintOutput>();
    QString error;
    PrinterAccess* access = printerAccess(&error);
    if (!access) {
        ShowMessageWithBeep(
            MessageKind::Error,
            QStringLiteral("%1 konnten nicht gedruckt werden.\r\r%2").arg(capitalized(what), error), parent);
        return nullptr;
    }
    output->m_printer = access->OpenDefaultPrinter(printerLookup());
    if (output->m_printer)
        return output;

    const QString question = QStringLiteral("Es ist kein Drucker eingerichtet.\r\rSollen %1 stattdessen als "
                                            "PDF-Datei gespeichert werden?")
                                 .arg(what);
    if (ShowMessageWithBeep(MessageKind::Confirmation, question, parent) != MessageAnswer::Yes)
        return nullptr;
    QString path = ChooseSaveFileName(parent, QStringLiteral("Als PDF-Datei speichern"),
                                      DataDirectory() + pdfName, QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return nullptr;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QLatin1String(".pdf");
        // The file dialog asked about the name as typed, not about this one.
        if (QFileInfo::exists(path) &&
            ShowMessageWithBeep(MessageKind::Confirmation,
                                QStringLiteral("Die Datei\r%1\rgibt es schon. Soll sie ersetzt werden?")
                                    .arg(QDir::toNativeSeparators(path)),
                                parent) != MessageAnswer::Yes)
            return nullptr;
    }

    output->m_path = path;
    output->m_buffer.open(QIODevice::WriteOnly);
    output->m_writer = std::make_unique<QPdfWriter>(&output->m_buffer);
    output->m_writer->setResolution(1200);
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    // Paper-ready: margins that every printer can print.
    output->m_writer->setPageLayout(QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4),
                                                QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                                QPageLayout::Millimeter));
    return output;
}

void reportFailure(QWidget* parent, const PrintOutput& output, const QString& what)
{
    if (output.isFile())
        ShowMessageWithBeep(MessageKind::Error,
                            QStringLiteral("Die Datei\r%1\rkonnte nicht geschrieben werden.")
                                .arg(QDir::toNativeSeparators(output.fileName())),
                            parent);
    else
        ShowMessageWithBeep(MessageKind::Error, QStringLiteral("%1 konnten nicht gedruckt werden.").arg(what),
                            parent);
}

} // namespace

RulesPageGeometry MeasureRulesPage(QPagedPaintDevice& device)
{
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Millimeter);
    RulesPageGeometry page;
    page.Width = qRound(printable.width() * 10);
    page.Height = qRound(printable.height() * 10);
    page.LineHeight = qMax(1, QFontMetrics(bodyFont(), &device).height());
    // At least one line a page, or a tiny page would never end the printout.
    page.LinesPerPage = qMax(1, (page.Height - 200 - 200 - page.LineHeight) / page.LineHeight);
    return page;
}

bool PrintRulesTo(QPagedPaintDevice& device, const QString& title, const QStringList& lines)
{
    setJobTitle(device, title);
    const RulesPageGeometry page = MeasureRulesPage(device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;

    qsizetype next = 0;
    for (;;) {
        setUpPage(painter, device, page);
        painter.setFont(headingFont());
        drawTextAt(painter, 650, 60, title);
        painter.setFont(bodyFont());
        for (int k = 0; k < page.LinesPerPage && next < lines.size(); ++k, ++next)
            drawTextAt(painter, 250, 200 + k * page.LineHeight, lines.at(next));
        if (next >= lines.size())
            break;
        if (!device.newPage()) {
            painter.end();
            return false;
        }
    }
    return painter.end() && !jobFailed(device);
}

void PrintRules(QWidget* parent, const QString& title, const QStringList& lines)
{
    PrintDocument(parent, QStringLiteral("die Bowling-Regeln"), QStringLiteral("Bowling-Regeln.pdf"),
                  [&](QPagedPaintDevice& device) { return PrintRulesTo(device, title, lines); });
}

WindowPicture TakeWindowPicture(QWidget* window, const std::vector<QWidget*>& leaveOff)
{
    PaperLook look(window, leaveOff);
    return WindowPicture{window->grab(), qreal(window->logicalDpiX()), qreal(window->logicalDpiY())};
}

bool PrintWindowPictureTo(QPagedPaintDevice& device, const WindowPicture& picture)
{
    const QPixmap& image = picture.Image;
    if (image.isNull() || picture.DpiX <= 0 || picture.DpiY <= 0)
        return false;

    setJobTitle(device, QStringLiteral("Bowling-Ergebnisse"));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QSizeF onScreen = image.deviceIndependentSize();
    QSizeF size(onScreen.width() * device.logicalDpiX() / picture.DpiX,
                onScreen.height() * device.logicalDpiY() / picture.DpiY);
    // A window larger than the paper is shrunk to fit rather than cut off.
    const QSizeF printable(device.width(), device.height());
    if (size.width() > printable.width() || size.height() > printable.height())
        size.scale(printable, Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    return painter.end() && !jobFailed(device);
}

void PrintResults(QWidget* parent, const WindowPicture& picture, const QDate& date)
{
    const QDate day = date.isValid() ? date : QDate::currentDate();
    PrintDocument(parent, QStringLiteral("die Spielergebnisse"),
                  QStringLiteral("Bowling-Ergebnisse_%1.pdf").arg(day.toString(QStringLiteral("yyyyMMdd"))),
                  [&picture](QPagedPaintDevice& device) { return PrintWindowPictureTo(device, picture); });
}

void PrintDocument(QWidget* parent, const QString& what, const QString& pdfName,
                   const std::function<bool(QPagedPaintDevice&)>& draw)
{
    const auto output = PrintOutput::open(parent, what, pdfName);
    if (!output)
        return;
    bool printed;
    FileWriteResult written;
    {
        WaitCursor wait;
        printed = draw(*output->device());
        if (printed)
            written = output->finish();
    }
    if (!printed) {
        reportFailure(parent, *output, capitalized(what));
    } else if (!written.Written) {
        ShowMessageWithBeep(MessageKind::Error, written.Message, parent);
    } else if (output->isFile()) {
        ConfirmExport(parent, output->fileName());
    }
}

void SetPrinterLookupForTesting(PrinterLookup lookup)
{
    printerLookup() = std::move(lookup);
}
