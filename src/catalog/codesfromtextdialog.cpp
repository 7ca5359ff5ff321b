/*
 * Builds the preview window for codes found in a text: the source line, a summary, a read-only
 * grid of the found codes, the words that matched nothing with a copy button, four radio buttons
 * for the list operation and a check box for marking. The radio buttons are stored in m_modes and
 * given button ids 1 to 4 in the same order, so index i stands for ListOperation value i + 1 in
 * both mode() and setMode(). modeChanged enables the mark box only for Replace and Union, and
 * comeMarked counts the box only while it is enabled. accept hands the codes to applyFoundCodes,
 * closes the dialog, and only then reports an error or an empty result through the host's
 * prompter.
 */
#include "codesfromtextdialog.h"

#include "classifier/nameindex.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "worklist/windowhost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ravk
{

CodesFromTextDialog::CodesFromTextDialog(WindowHost& host, std::shared_ptr<const NameIndex> index,
                                         CodesFromText found, const QString& source,
                                         QWidget* parent)
    : QDialog(parent), m_host(host), m_index(std::move(index)), m_found(std::move(found))
{
    setObjectName(QStringLiteral("CodesFromText"));
    setWindowTitle(u("Коды из текста"));
    resize(720, 520);

    auto* layout = new QVBoxLayout(this);
    auto* sourceLabel = new QLabel(source, this);
    sourceLabel->setObjectName(QStringLiteral("SourceLabel"));
    sourceLabel->setWordWrap(true);
    layout->addWidget(sourceLabel);
    auto* summary = new QLabel(foundCodesSummary(m_found), this);
    summary->setObjectName(QStringLiteral("SummaryLabel"));
    layout->addWidget(summary);

    // The grid's model reads names through the same shared index that accept later passes to
    // applyFoundCodes.
    m_model = new TextCodesModel(m_index, m_found.ids, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("FoundGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // Every row is one line of the font plus 4 px, and the Fixed mode means no row is ever resized
    // to fit its content.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A long list is not measured row by row: the code column gets a fixed share.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The code column is as wide as a sample code pattern in the grid's font, plus 24 px of
    // margin; the name column takes the rest of the width.
    m_grid->setColumnWidth(0, m_grid->fontMetrics().horizontalAdvance(u("0000 00 000 0")) + 24);
    layout->addWidget(m_grid, 3);

    auto* lower = new QHBoxLayout;
    // The group title carries the number of words not found, so the count shows even when the text
    // box is scrolled.
    auto* missing = new QGroupBox(u("Не найдены: %1").arg(m_found.notFound.size()), this);
    missing->setObjectName(QStringLiteral("NotFoundBox"));
    auto* missingLayout = new QVBoxLayout(missing);
    m_notFound = new QPlainTextEdit(notFoundText(m_found), missing);
    m_notFound->setObjectName(QStringLiteral("NotFoundText"));
    m_notFound->setReadOnly(true);
    m_notFound->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_notFound->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A few lines are enough: the found codes are what the window is for.
    m_notFound->setMinimumHeight(m_notFound->fontMetrics().lineSpacing() * 4);
    missingLayout->addWidget(m_notFound);
    auto* copy = new QPushButton(u("Копировать"), missing);
    copy->setObjectName(QStringLiteral("NotFoundCopy"));
    // With nothing unmatched there is nothing to copy. The click handler rebuilds the text from
    // m_found instead of reading the edit box.
    copy->setEnabled(!m_found.notFound.isEmpty());
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(notFoundText(m_found)); });
    missingLayout->addWidget(copy, 0, Qt::AlignLeft);
    lower->addWidget(missing, 1);

    auto* operation = new QGroupBox(u("Операция со списком"), this);
    operation->setObjectName(QStringLiteral("OperationBox"));
    auto* opLayout = new QVBoxLayout(operation);
    auto* group = new QButtonGroup(this);
    // The two arrays run in parallel; the button id i + 1 matches the ListOperation numbering that
    // mode() and setMode() rely on.
    const char* names[4] = {"OpReplace", "OpUnion", "OpIntersect", "OpExclude"};
    const char* captions[4] = {"Заменить", "Объединить", "Пересечь", "Исключить"};
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = new QRadioButton(u(captions[i]), operation);
        m_modes[i]->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(m_modes[i], i + 1);
        opLayout->addWidget(m_modes[i]);
        // A switch emits toggled for both the old and the new button; modeChanged only reads the
        // current state, so the second call changes nothing.
        connect(m_modes[i], &QRadioButton::toggled, this, &CodesFromTextDialog::modeChanged);
    }
    m_marked = new QCheckBox(u("Отметить добавленные коды"), operation);
    m_marked->setObjectName(QStringLiteral("MarkFound"));
    opLayout->addSpacing(6);
    opLayout->addWidget(m_marked);
    opLayout->addStretch(1);
    lower->addWidget(operation);
    layout->addLayout(lower, 1);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("Buttons"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(u("Отмена"));
    // Without a code found nothing can be applied; the words not found can still be copied.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_found.ids.empty());
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CodesFromTextDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CodesFromTextDialog::reject);
    layout->addWidget(m_buttons);

    // Checks Replace and enables the mark box; before this call no button is checked.
    setMode(ListOperation::Replace);
}

// Returns the first checked button's operation; Replace is the fallback when none is checked.
ListOperation CodesFromTextDialog::mode() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_modes[i]->isChecked())
            return static_cast<ListOperation>(i + 1);
    }
    return ListOperation::Replace;
}

void CodesFromTextDialog::setMode(ListOperation mode)
{
    // Expects a ListOperation from 1 to 4; the value minus one is the index into m_modes.
    // modeChanged is called directly, so the mark box is also updated when the button was already
    // checked.
    m_modes[static_cast<int>(mode) - 1]->setChecked(true);
    modeChanged();
}

bool CodesFromTextDialog::comeMarked() const
{
    // A box left checked under Union gives false after switching to Intersect, because the box is
    // then disabled.
    return m_marked->isEnabled() && m_marked->isChecked();
}

void CodesFromTextDialog::modeChanged()
{
    // Intersection and exclusion keep the working list's own marks, as for a saved list.
    const ListOperation m = mode();
    m_marked->setEnabled(m == ListOperation::Replace || m == ListOperation::Union);
}

void CodesFromTextDialog::accept()
{
    // OK is already disabled when no code was found; this guard covers any other path that reaches
    // accept.
    if (m_found.ids.empty())
        return;
    const ListLoad load = applyFoundCodes(m_host, *m_index, m_found.ids, mode(), comeMarked());
    // The dialog is closed before any message box is shown, so the message appears after the
    // preview is gone.
    QDialog::accept();
    // An error message takes precedence; the empty-result note appears only when applying the
    // codes reported no error.
    if (!load.message.isEmpty())
        m_host.prompter().error(load.message);
    else if (!load.resultNotEmpty)
        m_host.prompter().message(emptyResultListMessage());
}

} // namespace ravk
