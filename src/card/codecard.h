#pragma once

#include "card/pairedclassifier.h"
#include "worklist/cardview.h"

#include <QSplitter>
#include <array>
#include <memory>
#include <optional>

class QFont;
class QGroupBox;

namespace ravk
{

class CodeTreeModel;
class CodeTreeView;
class DescriptionGrid;
class HierarchyGrid;
class HierarchyPath;
class NamesPanel;
class ReferenceIndex;
class StatusSink;
class TextViewer;
struct Session;

// The code card: the hierarchy grid, the description grid, the code tree's frame and the names
// panel, one above the other, with the text viewers that show one name or description in full.
// It shows the session's current code and the working list's names whenever the list operations
// ask (CardView); the main window reports what it says into the status bar and the menus.
class CodeCard : public QSplitter, public CardView
{
    Q_OBJECT

  public:
    CodeCard(Session& session, QWidget* parent);
    ~CodeCard() override;

    HierarchyGrid* hierarchyGrid() const { return m_hierarchy; }
    DescriptionGrid* descriptionGrid() const { return m_description; }
    NamesPanel* namesPanel() const { return m_names; }
    QGroupBox* namesBox() const { return m_namesBox; }
    QGroupBox* treePanel() const { return m_treePanel; }
    CodeTreeModel* codeTree() const { return m_tree; }
    CodeTreeView* treeView() const { return m_treeView; }
    TextViewer* viewer(int index) const { return m_viewers[static_cast<size_t>(index)]; }

    // The five viewer windows, hidden, owned by `window` so that they stay on top of it.
    void createViewers(QWidget* window);
    // Sizes of the grids for the classifier.
    void applyLayout(int classifier);
    // Heights of the grids as the layout gives them; the names panel takes the rest.
    void placeGrids();

    void setHierarchyShown(bool shown);
    // The description grid as the "Вид" item asks: ticked or not.
    void setDescriptionTicked(bool ticked);
    // Where the code tree reports its building.
    void setStatusSink(StatusSink* sink);
    // The "Вид" item of the code tree, whose tick is `ticked`: a shown tree is hidden and its
    // nodes removed; a hidden one is built afresh and shown. Returns the item's new tick.
    bool toggleCodeTree(bool ticked);
    // The font chosen for the lists: both grids, the names panel and the first three viewers;
    // the names panel is then refilled.
    void ApplyFont(const QFont& font);
    // The main window was resized: in quick mode the names panel shows as many codes as fit, so
    // it is refilled when its size is not the one of its last fill (its scroll bar coming or
    // going does not change that size). A failure is only logged.
    void FormResize();

    // --- CardView
    // The path of the current code, then the level moves, its description and its units.
    void ShowCurrentCode() override;
    void RefreshNamesPanel() override;
    void FollowCurrentRow() override;
    void ScrollNamesToCode(const QString& code) override;
    void RemoveNamesOfCode(const QString& code) override;
    void ShowExtraUnits() override;
    void repaintCard() override { repaintGrids(); }

    void ShowCodeDescription();
    // The row of the other classifier of the pair ОКПД2 - ОКВЭД2 for the current code, as the
    // description grid shows it; none when the grid has no such row.
    const std::optional<PairedRow>& pairedRow() const { return m_pairedRow; }
    void ShowHierarchyRowText(int row);
    void ShowDescriptionRowText(int row);
    void StringGrid1SelectCell(int row);
    void StringGrid2SelectCell(int row);
    void repaintGrids();

    // Viewer flags: 0 the name viewer, 1 to 4 the description viewers.
    std::array<bool, 5> ViewerShown{};
    // The report view covers the window: the name viewer and the first two description viewers
    // that the user opened are hidden while it is shown, and shown again after it.
    void hideViewersForReport();
    void showViewersAgain();

  signals:
    // Whether the current code can go down and up a level (the level-move commands follow it).
    void levelMovesChanged(bool down, bool up);
    void codeCountShown(int count);       // "Кодов: "
    void unitsShown(const QString& text); // the third status panel
    void progressShown(int percent);
    void focusBackToList(); // after a click on a grid or a viewer's close
    // A click on the link of a code named in a description or a name: the main window finds it.
    void codeLinkActivated(const QString& code);
    // A click on the link of the other classifier's row (pairedRow()).
    void pairedLinkActivated();

  private:
    // The links of the classifier's texts, built the first time they are shown; null when they
    // cannot be had (the texts then show without links).
    const ReferenceIndex* references();
    void showPairedRow();
    // Whether the description grid holds the row of the other classifier of the pair.
    bool hasPairedRow() const;
    // Shows the description grid sized to its rows in view: all of them while the "Вид" item is
    // ticked, else the other classifier's row alone.
    void fitPairedRow();

    std::unique_ptr<PairedClassifier> m_paired = std::make_unique<PairedClassifier>();
    std::optional<PairedRow> m_pairedRow;
    int m_descriptionRows = 0; // the classifier's own rows
    int m_descriptionHeight = 0;

    Session& m_session;
    StatusSink* m_sink = nullptr;
    std::unique_ptr<HierarchyPath> m_path;
    bool m_descriptionTicked = false;

    HierarchyGrid* m_hierarchy;
    DescriptionGrid* m_description;
    QSplitter* m_bottom;
    QGroupBox* m_treePanel;
    QGroupBox* m_namesBox;
    NamesPanel* m_names;
    CodeTreeModel* m_tree;
    CodeTreeView* m_treeView;
    QSize m_filledArea; // the names panel's inside at its last fill
    bool m_treeWidthSet = false;
    std::array<TextViewer*, 5> m_viewers{};
};

} // namespace ravk
