#pragma once

#include <QString>
#include <memory>

class QDialog;
class QPagedPaintDevice;
class QWidget;

// The system's print dialog and its printer. They live in a module of their own
// (kestrova_print_dialog, linking Qt Print Support), opened with the first print: linked into
// the program, Print Support was loaded and relocated at every start for the few that print.
class PrintDialogSession {
public:
    virtual ~PrintDialogSession() = default;
    // A4, high resolution, the job named as given; the dialog, not yet shown, is over `parent`
    // and goes with the session, before its printer.
    virtual QDialog *dialog() = 0;
    virtual QPagedPaintDevice *printer() = 0;

    // Opens the module; throws std::runtime_error when it cannot be found.
    static std::unique_ptr<PrintDialogSession> open(QWidget *parent, const QString &jobName);
};

// The module's one entry point, looked up by this name.
extern "C" {
using KestrovaPrintDialogSessionFactory = PrintDialogSession *(QWidget *parent,
                                                                const QString &jobName);
}
