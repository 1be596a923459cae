/*
 * Loads the print module, looks up its factory by name and gives the caller sole ownership of the
 * session it makes.
 */
#include "ui/export/print_dialog_session.h"

#include "core/util/runtime_library.h"

std::unique_ptr<PrintDialogSession> PrintDialogSession::open(QWidget *parent, const QString &jobName)
{
    RuntimeLibrary module(QStringLiteral(KESTROVA_PRINT_DIALOG_MODULE));
    auto *make = module.function<KestrovaPrintDialogSessionFactory>("kestrovaPrintDialogSession");
    return std::unique_ptr<PrintDialogSession>(make(parent, jobName));
}
