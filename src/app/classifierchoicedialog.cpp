/*
 * Shows the installed classifiers as a two-column, read-only table in a modal dialog and turns the
 * accepted row back into a table name. Rows are appended in the order of the entries and the
 * entries are kept, so a row number is also an index into m_entries.
 */
#include "classifierchoicedialog.h"

#include "platform/utf8.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ravk
{

ClassifierChoiceDialog::ClassifierChoiceDialog(const std::vector<ClassifierEntry>& entries,
                                               QWidget* parent)
    : QDialog(parent), m_entries(entries), m_model(new QStandardItemModel(this)),
      m_view(new QTableView(this))
{
    setObjectName(QStringLiteral("TClassifierChoice"));
    setWindowTitle(u("Выбор классификатора"));
    setModal(true);

    m_model->setHorizontalHeaderLabels({u("Классификатор"), u("Полное наименование")});
    // Row 0 is preselected unless an entry is marked current; if several are marked, the last one
    // wins.
    int currentRow = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const ClassifierEntry& e = m_entries[i];
        auto* shortItem = new QStandardItem(e.shortTitle);
        auto* fullItem = new QStandardItem(e.fullTitle);
        // The short title's tooltip shows the table name, the value chosenTable returns for this
        // row.
        shortItem->setToolTip(e.table);
        fullItem->setToolTip(e.fullTitle);
        if (e.current) {
            QFont bold = font();
            bold.setBold(true);
            shortItem->setFont(bold);
            fullItem->setFont(bold);
            shortItem->setText(e.shortTitle + u(" (текущий)"));
            currentRow = static_cast<int>(i);
        }
        for (QStandardItem* item : {shortItem, fullItem})
            item->setEditable(false);
        m_model->appendRow({shortItem, fullItem});
    }

    m_view->setObjectName(QStringLiteral("ClassifierList"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->resizeColumnToContents(0);
    // With no entries nothing is selected, so chosenTable gives an empty string.
    if (!m_entries.empty()) {
        m_view->setCurrentIndex(m_model->index(currentRow, 0));
        m_view->selectRow(currentRow);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* choose = buttons->addButton(u("Выбрать"), QDialogButtonBox::AcceptRole);
    choose->setObjectName(QStringLiteral("ChooseButton"));
    choose->setDefault(true);
    buttons->addButton(u("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts the dialog, taking the row that the click made current.
    connect(m_view, &QTableView::doubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(u("Программа перезапустится с выбранным классификатором."), this);
    layout->addWidget(note);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    resize(720, 420);
}

QString ClassifierChoiceDialog::chosenTable() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return QString();
    // The view's row equals the entry's index, since the model was filled in entry order and is
    // neither sorted nor edited here.
    return m_entries[static_cast<size_t>(current.row())].table;
}

std::optional<QString> ClassifierChoiceDialog::choose(QWidget* parent,
                                                      const std::vector<ClassifierEntry>& entries)
{
    ClassifierChoiceDialog dialog(entries, parent);
    // An accepted dialog with no row chosen counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenTable().isEmpty())
        return std::nullopt;
    return dialog.chosenTable();
}

} // namespace ravk
