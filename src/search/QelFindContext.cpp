#include "QelFindContext.h"

#include "app/QelMain.h"

namespace ravk
{

TContextFinding::TContextFinding(TQelForm* mainWindow) : QDialog(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("TContextFinding"));
    setWindowTitle(QString::fromUtf8("Контекстный поиск"));
    setModal(true);
}

} // namespace ravk
