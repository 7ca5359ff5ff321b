#pragma once

#include <QDialog>

class QTableView;

namespace ravk
{

class ListCommands;
class ListHistory;
class WindowHost;

// The steps of the working list's history, newest first: what made each, when, and how many
// codes it holds. Enter or a double click returns the list to a step, as a new step; "Сохранить"
// saves a step's list as a list file.
class HistoryWindow : public QDialog
{
    Q_OBJECT

  public:
    // The history and the list commands are the host's.
    explicit HistoryWindow(WindowHost& host, QWidget* parent = nullptr);

    static void showHistory(QWidget* parent, WindowHost& host);

    QTableView* table() const { return m_table; }
    // The step of the history on row `row` of the table.
    int stepOfRow(int row) const;
    void returnToCurrent();
    void saveCurrent();

  private:
    ListHistory& m_history;
    ListCommands& m_commands;
    WindowHost& m_host;
    QTableView* m_table = nullptr;
};

} // namespace ravk
