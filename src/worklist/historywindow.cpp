/*
 * Shows the working list's history as a modal table, newest step on top, and lets the user return
 * the list to a chosen step or save that step's codes as a list file. A private table model reads
 * the steps through a reference to the history and maps table rows to step indices in reverse. The
 * dialog acts on the selected row with that same mapping. Returning closes the dialog and hands
 * the step to the list commands; saving reads the step's two code sets from the history and passes
 * them, with its counts, to the host.
 */
#include "historywindow.h"

#include "history.h"
#include "listcommands.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "session.h"
#include "windowhost.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// The steps as rows, newest first; the step the list stands on is bold.
class StepsModel : public QAbstractTableModel
{
  public:
    explicit StepsModel(const ListHistory& history, QObject* parent)
        : QAbstractTableModel(parent), m_history(history)
    {
    }

    // Rows run newest first: with five steps, row 0 is step 4 and row 4 is step 0; a row past the
    // end gives -1, which data() turns away.
    int stepOfRow(int row) const { return static_cast<int>(m_history.steps().size()) - 1 - row; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat table: only the root has rows, one per step.
        return parent.isValid() ? 0 : static_cast<int>(m_history.steps().size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int i = stepOfRow(index.row());
        if (!index.isValid() || i < 0)
            return QVariant();
        const ListHistory::Step& step = m_history.steps()[static_cast<size_t>(i)];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return step.label;
            case 1:
                return step.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            default:
                // The third column gives the step's code count, with the marked count in brackets
                // only when some codes are marked.
                return step.marked > 0 ? u("%1 (отмечено %2)").arg(step.codes).arg(step.marked)
                                       : QString::number(step.codes);
            }
        }
        // Only the step the history currently stands on is bold; other cells get the view's
        // default font.
        if (role == Qt::FontRole && i == m_history.position()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QVariant();
        switch (section) {
        case 0:
            return u("Действие");
        case 1:
            return u("Время");
        default:
            return u("Кодов");
        }
    }

  private:
    // Holds no copy of the steps, only a reference read on every call, so the history must outlive
    // the model, which the dialog owns.
    const ListHistory& m_history;
};

} // namespace

HistoryWindow::HistoryWindow(WindowHost& host, QWidget* parent)
    : QDialog(parent), m_history(host.session().history), m_commands(host.listCommands()),
      m_host(host)
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(u("История списка"));
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("Steps"));
    m_table->setModel(new StepsModel(m_history, this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton(u("Вернуться"), QDialogButtonBox::AcceptRole);
    QPushButton* save = buttons->addButton(u("Сохранить"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(u("Закрыть"), QDialogButtonBox::RejectRole);
    go->setObjectName(QStringLiteral("Return"));
    save->setObjectName(QStringLiteral("Save"));
    close->setObjectName(QStringLiteral("Close"));
    // Enter triggers the default button, so it returns the list to the selected step just as a
    // double click does.
    go->setDefault(true);
    // Lists are saved through the catalogue: without it there is nowhere to save.
    save->setEnabled(host.session().catalogOpen);
    layout->addWidget(buttons);
    connect(go, &QPushButton::clicked, this, &HistoryWindow::returnToCurrent);
    connect(save, &QPushButton::clicked, this, &HistoryWindow::saveCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableView::doubleClicked, this, [this] { returnToCurrent(); });
    // Row 0, the newest step, is preselected so Return and Save act at once; an empty history
    // leaves nothing selected, and both handlers then do nothing.
    if (!m_history.steps().empty())
        m_table->selectRow(0);
    resize(640, 420);
}

// Must map rows as StepsModel::stepOfRow does, or the buttons would act on a step other than the
// highlighted one.
int HistoryWindow::stepOfRow(int row) const
{
    return static_cast<int>(m_history.steps().size()) - 1 - row;
}

void HistoryWindow::returnToCurrent()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    const int step = stepOfRow(current.row());
    // The step is read from the table first; accept() then hides the dialog before ReturnToStep
    // rebuilds the list and records the return as a new step.
    accept();
    m_commands.ReturnToStep(step);
}

void HistoryWindow::saveCurrent()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    const int step = stepOfRow(current.row());
    QString unmarked;
    QString marked;
    // codeSetsOf fills the step's unmarked and marked set texts; when it cannot, the user is told
    // and nothing is saved.
    if (!m_history.codeSetsOf(step, unmarked, marked)) {
        m_host.prompter().error(u("Этот шаг истории прочитать не удалось"));
        return;
    }
    const ListHistory::Step& s = m_history.steps()[static_cast<size_t>(step)];
    m_host.SaveListAs(unmarked, marked, s.codes, s.marked);
}

void HistoryWindow::showHistory(QWidget* parent, WindowHost& host)
{
    // Modal and on the stack: the dialog and its model live only until exec() returns.
    HistoryWindow window(host, parent);
    window.exec();
}

} // namespace ravk
