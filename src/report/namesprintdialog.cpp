/*
 * Runs the print dialog through the prompter, then paints the names on the chosen printer under
 * the given title. Any failure is shown as one printer error, and the result is returned as an
 * Outcome.
 */
#include "namesprintdialog.h"

#include "card/namesmodel.h"
#include "namesprint.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"

#include <QPrinter>

namespace ravk
{

QString NamesPrintDialog::printerErrorText()
{
    return u("Ошибка принтера");
}

NamesPrintDialog::Outcome NamesPrintDialog::print(const NamesModel& names, const QFont& font,
                                                  const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    // A cancelled dialog returns before anything is painted or shown.
    if (!m_prompter.choosePrinter(printer))
        return Outcome::Cancelled;
    // The dialog may have changed the job's name; the job carries the classifier's title.
    printer.setDocName(title);
    bool printed = false;
    // An invalid printer is never painted on, and it ends as a failure with the error box.
    if (printer.isValid()) {
        WaitGuard wait;
        // The printer's state is checked as well, because painting can succeed while the job ends
        // in an error or is aborted.
        printed = printNames(names, font, printer) && printer.printerState() != QPrinter::Error &&
                  printer.printerState() != QPrinter::Aborted;
    }
    if (!printed) {
        m_prompter.error(printerErrorText());
        return Outcome::Failed;
    }
    return Outcome::Printed;
}

NamesPrintDialog::Outcome NamesPrintDialog::print(const RecordSet& workingList, const QFont& font,
                                                  const QString& title)
{
    NamesModel names;
    fillWithWholeList(names, workingList);
    return print(names, font, title);
}

} // namespace ravk
