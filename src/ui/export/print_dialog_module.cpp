// The module behind PrintDialogSession: the only code that links Qt Print Support.
#include "ui/export/print_dialog_session.h"

#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Keeps a printer and the dialog that works on it together. The dialog holds a pointer to the
// printer, so it must be destroyed first.
class PrinterDialogSession : public PrintDialogSession {
public:
    PrinterDialogSession(QWidget *parent, const QString &jobName)
        : m_printer(QPrinter::HighResolution)
    {
        m_printer.setDocName(jobName);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_dialog = new QPrintDialog(&m_printer, parent);
    }

    // Runs before the members are destroyed, so the printer is still there. If the parent has
    // already deleted the dialog, the pointer is null and the delete does nothing.
    ~PrinterDialogSession() override { delete m_dialog.data(); }

    QDialog *dialog() override { return m_dialog.data(); }
    QPagedPaintDevice *printer() override { return &m_printer; }

private:
    QPrinter m_printer;
    // Its parent may delete it first.
    QPointer<QPrintDialog> m_dialog;
};
} // namespace

// C linkage keeps the name unmangled for the lookup; the caller owns the result.
extern "C" Q_DECL_EXPORT PrintDialogSession *kestrovaPrintDialogSession(QWidget *parent,
                                                                        const QString &jobName)
{
    return new PrinterDialogSession(parent, jobName);
}
