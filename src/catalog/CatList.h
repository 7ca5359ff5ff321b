#pragma once

#include <QDialog>

namespace ravk
{

class TQelForm;

// A window that lives as long as the program; it is created at start, after the main window.
class TListCatalog : public QDialog
{
    Q_OBJECT

  public:
    explicit TListCatalog(TQelForm* mainWindow);

  private:
    TQelForm* m_main;
};

} // namespace ravk
