/*
 * Sets up the modal "Каталог списков" dialog and keeps the window host it is given.
 */
#include "CatList.h"

#include "worklist/windowhost.h"

namespace ravk
{

TListCatalog::TListCatalog(WindowHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("TListCatalog"));
    setWindowTitle(QString::fromUtf8("Каталог списков"));
    setModal(true);
}

} // namespace ravk
