#pragma once

#include <QString>

class QFont;

namespace ravk
{

class NamesModel;
class Prompter;
class RecordSet;

// "Печать наименований группировок": the print dialog (a printer or a PDF file), then the names
// of the working list's codes with their colours, as the names panel lays them out, page after
// page, as one job named after the classifier.
// Every failure (no printer, a file that cannot be written, a job the printer refuses) is told
// as "Ошибка принтера"; a cancelled dialog prints nothing and says nothing.
class NamesPrintDialog
{
  public:
    enum class Outcome { Printed, Cancelled, Failed };

    explicit NamesPrintDialog(Prompter& prompter) : m_prompter(prompter) {}

    // `title` names the print job (the classifier's short title); `font` is the panel's font.
    Outcome print(const NamesModel& names, const QFont& font, const QString& title);
    // Every code of `workingList` (see fillWithWholeList).
    Outcome print(const RecordSet& workingList, const QFont& font, const QString& title);

    static QString printerErrorText(); // "Ошибка принтера"

  private:
    Prompter& m_prompter;
};

} // namespace ravk
