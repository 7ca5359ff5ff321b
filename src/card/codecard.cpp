/*
 * A vertical splitter that builds the code card: the hierarchy grid, the description grid and a
 * bottom splitter with an optional code tree beside the names panel, plus the text viewers made by
 * createViewers. Every view reads the session's working list. ShowCurrentCode fills the path and
 * grids, then the descriptions, the other classifier's row and any open viewer; RefreshNamesPanel
 * refills the names in quick or full mode. Grid clicks open viewers, and closes, links, counts,
 * progress and level moves go out as signals. placeGrids must follow any change to a grid's
 * visibility or height so the splitter sizes keep up.
 */
#include "codecard.h"

#include "card/codetreemodel.h"
#include "card/codetreeview.h"
#include "card/descriptiongrid.h"
#include "card/descriptiontexts.h"
#include "card/hierarchygrid.h"
#include "card/hierarchypath.h"
#include "card/namesmodel.h"
#include "card/namespanel.h"
#include "card/pairedclassifier.h"
#include "card/textviewer.h"
#include "classifier/classifiers.h"
#include "classifier/referencehtml.h"
#include "classifier/referenceindex.h"
#include "classifier/statements.h"
#include "platform/config/errorlog.h"
#include "platform/utf8.h"
#include "worklist/session.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// Dragging the splitter under a grid never makes it lower than this.
constexpr int kMinGridHeight = 30;
// The code tree's width when it is first shown.
constexpr int kTreeWidth = 260;

} // namespace

// The description grid starts hidden until setDescriptionTicked shows it, and the tree panel stays
// hidden until toggleCodeTree builds it.
CodeCard::CodeCard(Session& session, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_session(session), m_path(std::make_unique<HierarchyPath>())
{
    setObjectName(QStringLiteral("CardSplitter"));
    setChildrenCollapsible(false);
    m_hierarchy = new HierarchyGrid(this);
    m_hierarchy->setMinimumHeight(kMinGridHeight);
    m_description = new DescriptionGrid(this);
    m_description->setMinimumHeight(kMinGridHeight);
    m_description->hide();

    m_bottom = new QSplitter(Qt::Horizontal, this);
    m_bottom->setObjectName(QStringLiteral("RxSplitter3"));
    m_treePanel = new QGroupBox(u("Дерево Иерархии Кодов"), m_bottom);
    m_treePanel->setObjectName(QStringLiteral("GroupBoxTree"));
    m_treePanel->hide();
    m_tree = new CodeTreeModel(m_session, *this, this);
    m_treeView = new CodeTreeView(*m_tree, m_treePanel);
    auto* treeLayout = new QVBoxLayout(m_treePanel);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    treeLayout->addWidget(m_treeView);
    m_namesBox = new QGroupBox(u("Наименования группировок"), m_bottom);
    m_namesBox->setObjectName(QStringLiteral("GroupBox2"));
    m_names = new NamesPanel(m_namesBox);
    auto* namesLayout = new QVBoxLayout(m_namesBox);
    namesLayout->setContentsMargins(2, 2, 2, 2);
    namesLayout->addWidget(m_names);
    // Index 2 is the bottom splitter, so extra height goes to the tree and names, not to the
    // grids.
    setStretchFactor(2, 1);
    // A wider window widens the names, not the tree.
    m_bottom->setStretchFactor(0, 0);
    m_bottom->setStretchFactor(1, 1);

    connect(m_hierarchy, &CardGrid::dataCellClicked, this, &CodeCard::StringGrid1SelectCell);
    connect(m_description, &CardGrid::dataCellClicked, this, &CodeCard::StringGrid2SelectCell);
    connect(m_description, &DescriptionGrid::codeLinkClicked, this, &CodeCard::codeLinkActivated);
    // Only the extra row after the classifier's own rows leads to the other classifier, and only
    // while a paired row is known.
    connect(m_description, &DescriptionGrid::rowLinkClicked, this, [this](int row) {
        if (m_pairedRow && row == m_descriptionRows)
            emit pairedLinkActivated();
    });
    // The quick mode shows as many codes as fit, so a new height means a new fill.
    connect(m_names, &NamesPanel::resized, this, &CodeCard::FormResize);
}

CodeCard::~CodeCard() = default;

void CodeCard::createViewers(QWidget* window)
{
    // Viewer 0 serves the hierarchy grid and viewers 1 to 4 the description rows 0 to 3, the same
    // index shift StringGrid2SelectCell uses.
    const char* names[] = {"TTextView", "TTextView1", "TTextView2", "TTextView3", "TTextView4"};
    for (size_t i = 0; i < m_viewers.size(); ++i) {
        m_viewers[i] = new TextViewer(QString::fromLatin1(names[i]), window);
        // Capturing i ties each close to its own ViewerShown flag, so showViewersAgain leaves a
        // viewer the user closed hidden.
        connect(m_viewers[i], &TextViewer::closedByUser, this, [this, i] {
            ViewerShown[i] = false;
            emit focusBackToList();
        });
        connect(m_viewers[i], &TextViewer::codeLinkActivated, this, &CodeCard::codeLinkActivated);
    }
}

void CodeCard::hideViewersForReport()
{
    // Only the first three viewers take part; ViewerShown decides which of them are hidden here
    // and shown again by showViewersAgain.
    for (size_t i = 0; i < 3; ++i) {
        if (ViewerShown[i] && m_viewers[i])
            m_viewers[i]->hide();
    }
}

void CodeCard::showViewersAgain()
{
    for (size_t i = 0; i < 3; ++i) {
        if (ViewerShown[i] && m_viewers[i])
            m_viewers[i]->show();
    }
}

void CodeCard::applyLayout(int classifier)
{
    // Setting the rows from the layout cuts the grid back to the classifier's own rows, so the
    // paired row is forgotten along with it.
    const CardLayout& layout = cardLayout(classifier);
    m_hierarchy->applyLayout(layout);
    m_hierarchy->setTitleTexts(levelTitles(classifier));
    m_hierarchy->setCodeShapes(m_session.codeShapes());
    if (hasDescription(classifier)) {
        m_description->applyLayout(layout);
        m_description->setTitleTexts(descriptionTitles(classifier));
    }
    m_descriptionRows = layout.descriptionRows;
    m_descriptionHeight = layout.descriptionHeight;
    m_pairedRow.reset();
    placeGrids();
}

void CodeCard::placeGrids()
{
    // The height counts as at least 600 so sizes can be set before the window is shown; hidden
    // grids get 0 and the names part at least 100, so 700 with grids of 150 and 54 leaves 496.
    const int total = std::max(height(), 600);
    const int h = m_hierarchy->isHidden() ? 0 : m_hierarchy->layoutHeight();
    const int d = m_description->isHidden() ? 0 : m_description->layoutHeight();
    setSizes({h, d, std::max(total - h - d, 100)});
}

void CodeCard::setStatusSink(StatusSink* sink)
{
    m_sink = sink;
    m_tree->setStatusSink(sink);
}

const ReferenceIndex* CodeCard::references()
{
    return m_session.references(m_sink);
}

bool CodeCard::toggleCodeTree(bool ticked)
{
    // True means the tree is hidden and its model cleared, returning false; otherwise the tree is
    // built, shown and true returned.
    if (ticked) {
        m_treePanel->hide();
        m_tree->clearTree();
        return false;
    }
    m_treeView->build();
    m_treePanel->show();
    // Only the first showing sets the 260-pixel width; later showings keep whatever width the user
    // dragged.
    if (!m_treeWidthSet) {
        // A narrow column of codes beside the names; the user may drag it wider.
        const int total = std::max(m_bottom->width(), 600);
        m_bottom->setSizes({kTreeWidth, total - kTreeWidth});
        m_treeWidthSet = true;
    }
    return true;
}

void CodeCard::ApplyFont(const QFont& font)
{
    m_hierarchy->setFont(font);
    m_description->setFont(font);
    m_names->setPanelFont(font);
    // The two description viewers of the side tables keep their font.
    for (size_t i = 0; i < 3; ++i) {
        if (m_viewers[i])
            m_viewers[i]->setViewerFont(font);
    }
    // A new font changes the line height and so how many lines the quick mode fits, hence the
    // refill.
    RefreshNamesPanel();
}

void CodeCard::FormResize()
{
    // The full mode shows every code whatever the size, and its refill would move the list to
    // its first row: a resize leaves it alone.
    if (!m_session.QuickNames || m_names->fillArea() == m_filledArea)
        return;
    try {
        if (m_session.classifierDb.isOpen())
            RefreshNamesPanel();
    } catch (const Error& e) {
        // The window may be resized before the panel can be filled; the failure is only logged.
        appendErrorLog(e.message());
    }
}

void CodeCard::setHierarchyShown(bool shown)
{
    m_hierarchy->setVisible(shown);
    placeGrids();
}

void CodeCard::setDescriptionTicked(bool ticked)
{
    m_descriptionTicked = ticked;
    // For OK_P and OK_D the grid is never hidden: unticking sets row 0 to height 0, so the next
    // row takes the 29-pixel grid's space.
    const bool okpdtr =
        m_session.classifier.index() == OK_P || m_session.classifier.index() == OK_D;
    if (!ticked) {
        if (okpdtr) {
            // Only the "ОКЗ" row stays in view.
            m_description->setRowHeight(0, 0);
            m_description->setGridHeight(29);
            placeGrids();
        } else if (hasPairedRow()) {
            // Only the other classifier's row stays in view.
            fitPairedRow();
        } else {
            m_description->hide();
        }
        return;
    }
    if (!hasDescription(m_session.classifier.index()))
        return;
    if (hasPairedRow())
        fitPairedRow();
    m_description->show();
    if (okpdtr) {
        // Row 0 (the handbook issue or category) in view; the "ОКЗ" row by dragging the splitter.
        m_description->setRowHeight(0, 24);
        m_description->setGridHeight(29);
    }
    placeGrids();
    ShowCodeDescription();
}

void CodeCard::ShowCurrentCode()
{
    const WorkingList& list = m_session.list;
    if (list.currentRow() >= 0) {
        m_path->show(m_session.classifierDb, m_session.classifier.table(),
                     m_session.classifier.index(), list.currentCode(), list.currentLevel(),
                     list.currentParent(), list.currentName());
    } else {
        // With no current code the path only gets its level titles, so the grid shows titles with
        // empty codes and names.
        m_path->setLevelTitles(m_session.classifier.index());
    }
    m_hierarchy->showPath(*m_path);
    m_description->setTitles(descriptionTitles(m_session.classifier.index()));
    // UpdateLevelMoves: down while above the deepest level, up while below level 1.
    const int level = list.currentLevel();
    // For example, at level 1 with MaxLevel 4, moving down is offered and moving up is not.
    emit levelMovesChanged(level != m_session.MaxLevel, level != 1);
    ShowCodeDescription();
    ShowExtraUnits();
}

void CodeCard::ShowExtraUnits()
{
    const int level = extraUnitsLevel(m_session.classifier.index());
    if (level == 0 || m_session.list.currentRow() < 0 || m_session.list.currentLevel() != level) {
        emit unitsShown(QString());
        return;
    }
    const RecordSet units =
        sideTableRows(m_session.classifierDb,
                      sql::extraUnits(m_session.classifier.table(), m_session.list.currentCode()));
    emit unitsShown(units.isEmpty() ? QString() : u("Доп. ед. изм.: ") + units.textAt(0, 1));
}

void CodeCard::ShowCodeDescription()
{
    bool viewerOpen = false;
    // Viewers 1 onward show description rows, so an open one needs the texts even while the box is
    // not ticked.
    for (size_t i = 1; i < m_viewers.size(); ++i)
        viewerOpen = viewerOpen || (m_viewers[i] && m_viewers[i]->isVisible());
    if (m_descriptionTicked || viewerOpen) {
        const WorkingList& list = m_session.list;
        const QStringList texts =
            list.currentRow() >= 0
                ? descriptionTexts(m_session.classifierDb, m_session.classifier.index(),
                                   m_session.classifier.table(), list.records(), list.currentRow())
                : QStringList();
        // The reference index is fetched only when there is text to link.
        const ReferenceIndex* links = texts.isEmpty() ? nullptr : references();
        // Texts beyond the layout's row count are not shown, which keeps the slot after them for
        // the other classifier's row.
        for (int r = 0; r < texts.size() && r < m_descriptionRows; ++r)
            m_description->setDescription(r, texts[r], links ? &links->finder() : nullptr);
    }
    // The other classifier's row follows the code also while the grid's own rows are hidden:
    // it is then the one row the grid shows.
    showPairedRow();
    if (m_viewers[0] && m_viewers[0]->isVisible())
        ShowHierarchyRowText(m_path->viewerRow());
    for (int r = 0; r < 4; ++r) {
        TextViewer* v = m_viewers[static_cast<size_t>(r) + 1];
        if (v && v->isVisible())
            ShowDescriptionRowText(r);
    }
}

void CodeCard::showPairedRow()
{
    const WorkingList& list = m_session.list;
    if (!PairedClassifier::hasPair(m_session.classifier.index()))
        return;
    if (list.currentRow() < 0) {
        // No current code: the row stays, empty, and its link is gone.
        m_pairedRow.reset();
        // The extra row exists only once a paired row was added; it is blanked rather than
        // removed.
        if (m_description->rowCount() > m_descriptionRows)
            m_description->setDescription(m_descriptionRows, QString(), nullptr);
        return;
    }
    m_pairedRow = m_paired->rowFor(m_session.classifierDb, m_session.classifier.index(),
                                   list.currentCode(), list.currentLevel());
    // With no paired entry for this code, m_pairedRow stays empty and the link handler ignores
    // clicks on the row.
    if (!m_pairedRow)
        return;
    const int row = m_descriptionRows;
    // The extra row and its title are added once; later codes only change its text.
    if (m_description->rowCount() <= row) {
        // One more row below the classifier's own, as high as each of them.
        m_description->setRows(row + 1);
        m_description->setRowHeight(row, m_description->rowHeight(0));
        m_description->setText(row, 0, m_pairedRow->title);
        // The title column shows the row's title whole too.
        QStringList titles = descriptionTitles(m_session.classifier.index());
        titles << m_pairedRow->title;
        m_description->setTitleTexts(titles);
        fitPairedRow();
    }
    // A linked row shows its text as a link that rowLinkClicked reports; otherwise it is plain
    // description text.
    if (m_pairedRow->linked)
        m_description->setRowLink(row, m_pairedRow->text);
    else
        m_description->setDescription(row, m_pairedRow->text, nullptr);
}

bool CodeCard::hasPairedRow() const
{
    return PairedClassifier::hasPair(m_session.classifier.index()) &&
           m_description->rowCount() > m_descriptionRows;
}

void CodeCard::fitPairedRow()
{
    // Ticked: the classifier's rows and the other classifier's row below them. Not ticked: the
    // other classifier's row alone, the grid one row high.
    const int row = m_descriptionRows;
    // Hiding rows rather than shrinking them keeps their heights for when the box is ticked again.
    for (int r = 0; r < row; ++r)
        m_description->setRowHidden(r, !m_descriptionTicked);
    const int rowHeight = m_description->rowHeight(row);
    // For example a layout height of 54 with a 24-pixel row gives 79 when ticked and 29 when not.
    m_description->setGridHeight(m_descriptionTicked ? m_descriptionHeight + rowHeight + 1
                                                     : rowHeight + 5);
    m_description->show();
    placeGrids();
}

void CodeCard::StringGrid1SelectCell(int row)
{
    // The row is kept in the path so ShowCodeDescription can refresh this viewer for the next
    // code.
    m_path->setViewerRow(row);
    ShowHierarchyRowText(row);
    ViewerShown[0] = true;
    m_viewers[0]->show();
    m_viewers[0]->raise();
    emit focusBackToList();
}

void CodeCard::ShowHierarchyRowText(int row)
{
    // Rows outside the path are ignored; column 2 is the text, and columns 0 and 1 make the
    // caption.
    if (row < 0 || row >= HierarchyPath::kRows)
        return;
    const QString name = m_path->cell(row, 2);
    const ReferenceIndex* links = name.isEmpty() ? nullptr : references();
    m_viewers[0]->setViewerText(m_path->cell(row, 0) + QStringLiteral("  ") + m_path->cell(row, 1),
                                name, links ? links->finder().find(name) : QList<CodeReference>());
}

void CodeCard::StringGrid2SelectCell(int row)
{
    // The other classifier's row is followed by its link only.
    if (row < 0 || row > 3 || row >= m_descriptionRows)
        return;
    ShowDescriptionRowText(row);
    ViewerShown[static_cast<size_t>(row) + 1] = true;
    TextViewer* v = m_viewers[static_cast<size_t>(row) + 1];
    v->show();
    v->raise();
    emit focusBackToList();
}

void CodeCard::ShowDescriptionRowText(int row)
{
    TextViewer* v = m_viewers[static_cast<size_t>(row) + 1];
    const QString code = m_session.list.currentCode();
    const QString text = m_description->text(row, 1);
    // Below the text: the codes whose descriptions name the shown code.
    const ReferenceIndex* links = m_session.list.currentRow() >= 0 ? references() : nullptr;
    v->setViewerText(m_description->text(row, 0) + QStringLiteral("   ") + code, text,
                     links ? links->finder().find(text) : QList<CodeReference>(),
                     links ? referrersHtml(links->referrers(code)) : QString());
}

void CodeCard::RefreshNamesPanel()
{
    WorkingList& list = m_session.list;
    emit codeCountShown(list.count());
    // Updates stay off during the fill so the panel is painted once, after it is complete.
    m_names->setUpdatesEnabled(false);
    if (m_session.QuickNames) {
        // Quick mode fills from the current row, or 0 when there is none; full mode fills every
        // row, reports progress and makes row 0 current.
        m_names->fillQuick(list.records(), std::max(0, list.currentRow()));
    } else {
        m_names->fill(list.records(), 0, list.count(),
                      [this](int percent) { emit progressShown(percent); });
        list.setCurrentRow(0);
    }
    m_names->scrollToTop();
    m_names->setUpdatesEnabled(true);
    m_filledArea = m_names->fillArea();
    // Progress goes back to 0 once the fill is done.
    emit progressShown(0);
}

void CodeCard::ScrollNamesToCode(const QString& code)
{
    m_names->scrollToCode(code);
}

void CodeCard::FollowCurrentRow()
{
    // Quick mode holds only lines from the current code on, so a move needs a refill; full mode
    // holds every line and only scrolls.
    if (m_session.QuickNames)
        RefreshNamesPanel();
    else
        ScrollNamesToCode(m_session.list.currentCode());
}

void CodeCard::RemoveNamesOfCode(const QString& code)
{
    // The model drops the code's line, with the current code passed along; the panel then follows
    // the current row and the new count is sent.
    m_names->namesModel()->removeCode(code, m_session.list.currentCode());
    FollowCurrentRow();
    emit codeCountShown(m_session.list.count());
}

void CodeCard::repaintGrids()
{
    if (m_hierarchy->isVisible())
        m_hierarchy->viewport()->update();
    if (m_description->isVisible())
        m_description->viewport()->update();
}

} // namespace ravk
