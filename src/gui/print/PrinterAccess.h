#pragma once

#include <QtPlugin>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinterInfo;
class QString;

// The printer side of printing. It lives in the module "kegloria-print", loaded at the first
// printout, so that the print system's libraries stay out of start-up.
class PrinterAccess
{
public:
    virtual ~PrinterAccess() = default;

    // The printer that `lookup` names, or the default printer without one, set up for a
    // printout in high resolution; null when there is none.
    virtual std::unique_ptr<QPagedPaintDevice>
    OpenDefaultPrinter(const std::function<QPrinterInfo()>& lookup) = 0;
    // For a device that is a printer: names its job, tells whether the job failed.
    virtual void SetDocName(QPagedPaintDevice& printer, const QString& title) = 0;
    virtual bool JobFailed(QPagedPaintDevice& printer) = 0;
};

// The module's one object is its printer access.
#define PrinterAccess_iid "io.github.kegloria.PrinterAccess/1"
Q_DECLARE_INTERFACE(PrinterAccess, PrinterAccess_iid)
