#pragma once

#include <QDialog>

namespace ravk
{

class TQelForm;

// A window that lives as long as the program; it is created at start, after the main window.
class TReportClass : public QDialog
{
    Q_OBJECT

  public:
    explicit TReportClass(TQelForm* mainWindow);

  private:
    TQelForm* m_main;
};

} // namespace ravk
