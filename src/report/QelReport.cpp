/*
 * Sets up the report dialog as a modal window, keeping the host it was given.
 */
#include "QelReport.h"

#include "worklist/windowhost.h"

namespace ravk
{

TReportClass::TReportClass(WindowHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("TReportClass"));
    setWindowTitle(QString::fromUtf8("Отчет"));
    setModal(true);
}

} // namespace ravk
