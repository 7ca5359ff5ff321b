/*
 * Builds the modal context search dialog, with its object name and title, and keeps the window
 * host.
 */
#include "QelFindContext.h"

#include "worklist/windowhost.h"

namespace ravk
{

TContextFinding::TContextFinding(WindowHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("TContextFinding"));
    setWindowTitle(QString::fromUtf8("Контекстный поиск"));
    setModal(true);
}

} // namespace ravk
