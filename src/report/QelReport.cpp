#include "QelReport.h"

#include "app/QelMain.h"

namespace ravk
{

TReportClass::TReportClass(TQelForm* mainWindow) : QDialog(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("TReportClass"));
    setWindowTitle(QString::fromUtf8("Отчет"));
    setModal(true);
}

} // namespace ravk
