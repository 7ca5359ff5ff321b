#pragma once

#include <QDialog>

namespace ravk
{

class WindowHost;

// A window that lives as long as the program; it is created at start, after the main window.
class TContextFinding : public QDialog
{
    Q_OBJECT

  public:
    TContextFinding(WindowHost& host, QWidget* parent);

    // Search among the codes captured from the working list instead of the whole table.
    void setSearchInFound(bool inFound) { SearchInFound = inFound; }
    bool SearchInFound = false;

  private:
    WindowHost& m_host;
};

} // namespace ravk
