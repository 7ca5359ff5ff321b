/*
 * Builds the search line: a line edit with a descriptions check box and a list button, and under
 * it a popup table of matches built on first use. Typing sends the text to a SearchLineEngine; its
 * answerChanged signal fills the SearchResultsModel, places the popup and carries out a choose or
 * list request left pending while the answer was incomplete. The edit's keys are taken through
 * eventFilter, so the cursor stays in the line: arrows move the current row, Enter chooses a code,
 * Alt+Enter makes the working list, Esc leaves. Choosing, listing and leaving all emit
 * leaveRequested.
 */
#include "searchline.h"

#include "classifier/classifiers.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "search/matchlist.h"
#include "search/searchresults.h"
#include "worklist/windowhost.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// Rows shown before the popup scrolls; PageUp and PageDown move one row fewer so the last row seen
// stays in sight.
constexpr int kVisibleRows = 12;

// Draws a code or a name with its matched parts in bold, cut with an ellipsis at the cell's end.
class MarkedTextDelegate : public QStyledItemDelegate
{
  public:
    MarkedTextDelegate(const SearchResultsModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The level column is plain text, drawn the standard way.
        if (index.column() == SearchResultsModel::LevelColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws background, selection and focus with the text removed, so the text can
        // then be drawn by hand in plain and bold parts.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const SearchRow& row = m_model.rowAt(index.row());
        QList<std::pair<int, int>> marks;
        if (index.column() == SearchResultsModel::CodeColumn) {
            // A code mark of zero length means nothing in the code to bold.
            if (row.codeMark.second > 0)
                marks.append(row.codeMark);
        } else {
            marks = row.nameMarks;
        }
        const QRect rect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(3, 0, -3, 0);
        painter->save();
        painter->setClipRect(rect);
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = opt.font;
        bold.setBold(true);
        int x = rect.left();
        int at = 0;
        // Draws text[from, from+length) at x and moves x past it; once x reaches the right edge
        // later parts are dropped, and a part wider than the room left is elided. Example: 40 px
        // of room and a part 60 px wide draws an elided part no wider than 40 px.
        const auto draw = [&](int from, int length, bool strong) {
            if (length <= 0 || x >= rect.right())
                return;
            const QFont& font = strong ? bold : opt.font;
            const QFontMetrics fm(font);
            QString part = text.mid(from, length);
            const int room = rect.right() - x;
            if (fm.horizontalAdvance(part) > room)
                part = fm.elidedText(part, Qt::ElideRight, room);
            painter->setFont(font);
            // The font's height is centred in the rectangle and the baseline put at its ascent
            // below the top of that height.
            const int baseline = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
            painter->drawText(QPoint(x, baseline), part);
            x += fm.horizontalAdvance(part);
        };
        for (const auto& m : marks) {
            // Marks are clamped to the text and to the end of the previous one, so an out-of-range
            // or overlapping mark never runs past the text or draws a part twice. Example: text of
            // 10 characters and mark (8,5) give from 8 and end 10.
            const int from = std::clamp(m.first, at, static_cast<int>(text.size()));
            const int end = std::clamp(m.first + m.second, from, static_cast<int>(text.size()));
            draw(at, from - at, false);
            draw(from, end - from, true);
            at = end;
        }
        // The plain tail after the last mark, or the whole text when there are no marks.
        draw(at, static_cast<int>(text.size()) - at, false);
        painter->restore();
    }

  private:
    // The model the view shows; rowAt gives the marks of the row being painted.
    const SearchResultsModel& m_model;
};

} // namespace

SearchLine::SearchLine(WindowHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("SearchLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(u("Поиск:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("SearchEdit"));
    m_edit->setPlaceholderText(u("код или слова наименования (Ctrl+F)"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMaximumWidth(520);
    label->setBuddy(m_edit);
    m_descriptions = new QCheckBox(u("и в описаниях"), this);
    m_descriptions->setObjectName(QStringLiteral("SearchDescriptions"));
    m_descriptions->setToolTip(
        u("Искать слова также в описаниях, включениях и исключениях (это дольше)"));
    m_descriptions->setFocusPolicy(Qt::NoFocus);
    m_toList = new QToolButton(this);
    m_toList->setObjectName(QStringLiteral("SearchToList"));
    m_toList->setText(u("В список"));
    m_toList->setToolTip(u("Сделать все найденные коды рабочим списком (Alt+Enter)"));
    m_toList->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(label);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_descriptions);
    layout->addWidget(m_toList);
    layout->addStretch(0);

    m_model = new SearchResultsModel(this);
    m_edit->installEventFilter(this);
    // Every change of the text, clearing included, starts a new search.
    connect(m_edit, &QLineEdit::textChanged, this, &SearchLine::runSearch);
    // Toggling the box reruns only a non-blank search; a blank one has nothing to redo.
    connect(m_descriptions, &QCheckBox::toggled, this, [this] {
        if (!m_edit->text().trimmed().isEmpty())
            runSearch();
    });
    connect(m_toList, &QToolButton::clicked, this, &SearchLine::makeList);
    connect(&m_engine, &SearchLineEngine::answerChanged, this, &SearchLine::answerChanged);
    // The count line also follows the index build and the engine's state, not only new answers.
    connect(&m_engine, &SearchLineEngine::buildProgress, this, &SearchLine::showCount);
    connect(&m_engine, &SearchLineEngine::stateChanged, this, &SearchLine::showCount);
}

SearchLine::~SearchLine() = default;

void SearchLine::setClassifier(int classifier, const QString& table, SearchLineEngine::Opener open)
{
    m_model->setClassifier(classifier);
    // Cleared so rows of the previous classifier are not shown for the new one.
    m_model->clear();
    // Classifiers without description texts in their table have nothing to search there.
    m_descriptions->setVisible(!textColumns(classifier).empty());
    m_engine.setClassifier(classifier, table, std::move(open));
}

void SearchLine::buildPopup()
{
    // The popup is a child of the top window, not of the line, so it can lie over the widgets
    // below the line; placePopup positions it in the window's coordinates.
    m_popup = new QFrame(window());
    m_popup->setObjectName(QStringLiteral("SearchPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_view = new QTableView(m_popup);
    m_view->setObjectName(QStringLiteral("SearchResults"));
    m_view->setModel(m_model);
    // The view owns the delegate; the delegate reads the marks from the same model.
    m_view->setItemDelegate(new MarkedTextDelegate(*m_model, m_view));
    // The cursor stays in the line: the rows are chosen with the keys there or by a click.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // Row height is the font's height plus 6; placePopup sizes the popup by it.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    QHeaderView* columns = m_view->horizontalHeader();
    columns->setSectionResizeMode(SearchResultsModel::CodeColumn, QHeaderView::Fixed);
    columns->setSectionResizeMode(SearchResultsModel::NameColumn, QHeaderView::Stretch);
    columns->setSectionResizeMode(SearchResultsModel::LevelColumn, QHeaderView::Fixed);
    const QFontMetrics fm(m_view->font());
    // Code and level columns get fixed widths measured on sample texts in the view's font; the
    // name column stretches over the rest.
    m_view->setColumnWidth(SearchResultsModel::CodeColumn,
                           fm.horizontalAdvance(QStringLiteral("00.00.00.000 ")) + 16);
    m_view->setColumnWidth(SearchResultsModel::LevelColumn,
                           fm.horizontalAdvance(u("Подсубпозиция, в описании")) + 12);
    connect(m_view, &QTableView::clicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });

    auto* footer = new QWidget(m_popup);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(6, 2, 6, 2);
    m_count = new QLabel(footer);
    m_count->setObjectName(QStringLiteral("SearchCount"));
    auto* keys = new QLabel(u("Enter — перейти к коду, Alt+Enter — все в рабочий список, "
                              "Esc — вернуться к списку"),
                            footer);
    keys->setEnabled(false);
    footerLayout->addWidget(m_count, 1);
    footerLayout->addWidget(keys);
    layout->addWidget(m_view, 1);
    layout->addWidget(footer);
    m_popup->hide();
    // Watching the window lets eventFilter move the popup when the window is resized.
    window()->installEventFilter(this);
}

bool SearchLine::popupShown() const
{
    return m_popup && m_popup->isVisible();
}

QString SearchLine::countText() const
{
    // Before the popup is first built there is no count label and the text is empty.
    return m_count ? m_count->text() : QString();
}

void SearchLine::focusLine()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // Selecting all lets the next key replace the old text.
    m_edit->selectAll();
    m_engine.prepare();
    if (!m_edit->text().trimmed().isEmpty()) {
        // An answer made for other text is stale and the search is rerun; an answer for this text
        // only needs the popup shown again.
        if (m_engine.answer().text != m_edit->text())
            runSearch();
        else
            placePopup();
    }
}

void SearchLine::runSearch()
{
    // A new search drops any pending choose or list request, which was made for the old text.
    m_pending = Pending::None;
    const QString text = m_edit->text();
    m_engine.search(text, m_descriptions->isChecked());
    // Blank text hides the popup at once, before the engine answers.
    if (text.trimmed().isEmpty())
        hidePopup();
}

void SearchLine::answerChanged()
{
    const SearchAnswer& a = m_engine.answer();
    if (a.text.trimmed().isEmpty()) {
        m_model->clear();
        hidePopup();
        return;
    }
    m_model->show(a);
    // The first row becomes current only when no row is current yet.
    if (m_view && !m_view->currentIndex().isValid() && m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, 0));
    // Only while the line has the cursor, so an answer arriving after leaving the line does not
    // pop up.
    if (m_edit->hasFocus())
        placePopup();
    showCount();
    // A pending Enter is carried out once there is any row, or the answer is complete (then, with
    // no rows, it beeps); a pending Alt+Enter waits for the complete answer so every match goes
    // into the list.
    if (m_pending == Pending::Choose && (m_model->rowCount() > 0 || a.complete))
        chooseCurrent();
    else if (m_pending == Pending::List && a.complete)
        makeList();
}

void SearchLine::showCount()
{
    if (m_count)
        m_count->setText(
            searchCountText(m_engine.answer(), m_engine.state(), m_engine.buildPercent()));
}

void SearchLine::placePopup()
{
    if (!m_popup)
        buildPopup();
    QWidget* w = window();
    // One pixel below the edit's bottom-left corner, in window coordinates.
    const QPoint at = m_edit->mapTo(w, QPoint(0, m_edit->height() + 1));
    // The width reaches 8 px short of the window's right edge, kept between 320 and 1000: a window
    // 900 wide with the edit at x 100 gives 792.
    const int width = std::clamp(w->width() - at.x() - 8, 320, 1000);
    const int rowHeight = m_view->verticalHeader()->defaultSectionSize();
    // Without rows only the line under them shows (what is going on, or that nothing was found).
    const int rows = std::min(m_model->rowCount(), kVisibleRows);
    m_view->setVisible(rows > 0);
    const int footer = m_count->sizeHint().height() + 6;
    // The height fits the rows, the footer and 4 px of frame, but no more than the room below the
    // edit and never less than the footer. Example: 12 rows of 22 px and a footer of 20 give 288.
    const int height =
        std::min(rows * rowHeight + footer + 4, std::max(w->height() - at.y(), footer + 4));
    m_popup->setGeometry(at.x(), at.y(), width, height);
    // The count label may exist only from this call on, so its text is set here.
    showCount();
    m_popup->raise();
    m_popup->show();
}

void SearchLine::hidePopup()
{
    if (m_popup)
        m_popup->hide();
}

void SearchLine::moveCurrent(int step)
{
    if (!popupShown() || m_model->rowCount() == 0)
        return;
    // No current row counts as -1, so Down or Up then lands on row 0.
    const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    // Clamped to the rows: PageDown from row 5 of 8 goes to row 7.
    const int next = std::clamp(row + step, 0, m_model->rowCount() - 1);
    m_view->setCurrentIndex(m_model->index(next, 0));
    m_view->scrollTo(m_model->index(next, 0));
}

void SearchLine::chooseCurrent()
{
    // With no rows yet and a search still running for non-blank text, Enter is remembered and
    // answerChanged carries it out; otherwise it only beeps.
    if (m_model->rowCount() == 0) {
        const SearchAnswer& a = m_engine.answer();
        if (!a.complete && !a.text.trimmed().isEmpty()) {
            m_pending = Pending::Choose;
            return;
        }
        m_pending = Pending::None;
        m_host.prompter().beep();
        return;
    }
    const QModelIndex current = m_view ? m_view->currentIndex() : QModelIndex();
    // Without a current row the first row is chosen.
    chooseRow(current.isValid() ? current.row() : 0);
}

void SearchLine::chooseRow(int row)
{
    m_pending = Pending::None;
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString code = m_model->rowAt(row).code;
    // The popup is hidden before codeChosen and leaveRequested are emitted.
    hidePopup();
    emit codeChosen(code);
    emit leaveRequested();
}

void SearchLine::makeList()
{
    const SearchAnswer& a = m_engine.answer();
    // An incomplete answer is not listed: the request waits for answerChanged to bring the
    // complete one.
    if (!a.complete && !a.text.trimmed().isEmpty()) {
        m_pending = Pending::List;
        return;
    }
    m_pending = Pending::None;
    // The shared_ptr keeps the index alive while the list is made from it.
    const std::shared_ptr<const NameIndex> index = m_engine.index();
    // Nothing found, or no index yet, only beeps.
    if (a.matches.empty() || !index) {
        m_host.prompter().beep();
        return;
    }
    hidePopup();
    makeListOfMatches(m_host, *index, a.matches);
    emit leaveRequested();
}

void SearchLine::leave()
{
    m_pending = Pending::None;
    hidePopup();
    emit leaveRequested();
}

bool SearchLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Esc and Alt+Enter belong to the line while it has the cursor.
            auto* key = static_cast<QKeyEvent*>(event);
            // Accepting ShortcutOverride makes Esc, Return and Enter, with any modifiers, arrive
            // as a KeyPress on the edit instead of firing a window shortcut on the same key.
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                key->key() == Qt::Key_Enter) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Down:
                // Returning true keeps these keys from the edit, whose text cursor stays put.
                moveCurrent(1);
                return true;
            case Qt::Key_Up:
                moveCurrent(-1);
                return true;
            case Qt::Key_PageDown:
                moveCurrent(kVisibleRows - 1);
                return true;
            case Qt::Key_PageUp:
                moveCurrent(-(kVisibleRows - 1));
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (key->modifiers() & Qt::AltModifier)
                    makeList();
                else
                    chooseCurrent();
                return true;
            case Qt::Key_Escape:
                leave();
                return true;
            default:
                break;
            }
            break;
        }
        case QEvent::FocusIn:
            // The popup is shown again only for an answer to the text now in the line; a stale
            // answer is not shown.
            m_engine.prepare();
            if (!m_edit->text().trimmed().isEmpty() && m_engine.answer().text == m_edit->text())
                placePopup();
            break;
        case QEvent::FocusOut:
            // Focus lost to a popup keeps the results shown.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                hidePopup();
            break;
        default:
            break;
        }
    } else if (watched == window() && event->type() == QEvent::Resize && popupShown()) {
        // The popup follows the window's new size while it is shown.
        placePopup();
    }
    // Events not consumed above go on to the edit or the window as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace ravk
