#include "CatList.h"

#include "app/QelMain.h"

namespace ravk
{

TListCatalog::TListCatalog(TQelForm* mainWindow) : QDialog(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("TListCatalog"));
    setWindowTitle(QString::fromUtf8("Каталог списков"));
    setModal(true);
}

} // namespace ravk
