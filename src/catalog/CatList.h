#pragma once

#include <QDialog>

namespace ravk
{

class WindowHost;

// A window that lives as long as the program; it is created at start, after the main window.
class TListCatalog : public QDialog
{
    Q_OBJECT

  public:
    TListCatalog(WindowHost& host, QWidget* parent);

  private:
    WindowHost& m_host;
};

} // namespace ravk
