/*
 * Gives the program access to Qt's printing as a plug-in: it opens a printer as a paint device,
 * and later calls take that device back to name the job or ask whether it failed.
 */
#include "print/PrinterAccess.h"

#include <QPrinter>
#include <QPrinterInfo>

class QtPrinterAccess : public QObject, public PrinterAccess
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PrinterAccess_iid)
    Q_INTERFACES(PrinterAccess)
public:
    std::unique_ptr<QPagedPaintDevice>
    OpenDefaultPrinter(const std::function<QPrinterInfo()>& lookup) override
    {
        // A given lookup replaces Qt's own search for the default printer; a null result means no
        // printer.
        const QPrinterInfo printer = lookup ? lookup() : QPrinterInfo::defaultPrinter();
        if (printer.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
    }

    void SetDocName(QPagedPaintDevice& device, const QString& title) override
    {
        if (auto* printer = dynamic_cast<QPrinter*>(&device))
            printer->setDocName(title);
    }

    bool JobFailed(QPagedPaintDevice& device) override
    {
        // A device that is not a QPrinter never counts as failed.
        auto* printer = dynamic_cast<QPrinter*>(&device);
        return printer &&
               (printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted);
    }
};

#include "PrinterModule.moc"
