#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace ravk
{

// Positions of the fourteen classifiers; the order is fixed and many rules depend on it.
enum ClassifierId : int {
    OKDP_VD = 0,
    OKDP = 1,
    OKP = 2,
    OKONX = 3,
    OKVED = 4,
    OKOF = 5,
    OKZ = 6,
    OK_P = 7,
    OK_D = 8,
    TNVD = 9,
    ENAO = 10,
    TNVDR = 11,
    EKPS = 12,
    OKPD = 13,
};

inline constexpr int kClassifierCount = 14;
inline constexpr int kMaxLevels = 9;
// The fifth column of a classifier's main table is its first text column.
inline constexpr int kFirstTextColumn = 4;

struct ClassifierInfo {
    const char* tableName;
    QString shortTitle;
    QString fullTitle;
};

// A text column of a classifier's main table (the fifth column and on): its name, where the
// program reads it by name, and the title under which it is shown.
struct TextColumn {
    QString name; // empty: read by position only
    QString title;
};

// Sizes of the list panel and of the two grids of the code card for one classifier.
struct CardLayout {
    int listPanelWidth;
    int hierarchyRows;
    int hierarchyHeight;
    int hierarchyCol0Width;
    int hierarchyCol1Width;
    int descriptionRows;
    int descriptionHeight;
    int descriptionCol0Width;
};

// The fixed table of the fourteen classifiers, index 0 to 13.
const std::array<ClassifierInfo, kClassifierCount>& classifiers();
QString tableNameAt(int index);
const ClassifierInfo& classifierAt(int index);

// One of the fourteen classifiers as one value: its row of the fixed table, from which its table
// name, titles and rules all follow, so that a table name and an index can never disagree. There
// is no Classifier of a name that is no classifier's: findClassifier() answers nothing for it.
class Classifier
{
  public:
    // A position of the fixed table is a classifier.
    constexpr Classifier(ClassifierId id) : m_id(id) {}

    constexpr ClassifierId id() const { return m_id; }
    // The row of the fixed table, for the per-classifier tables indexed by it.
    constexpr int index() const { return m_id; }
    QString table() const;
    const ClassifierInfo& info() const;
    const QString& shortTitle() const { return info().shortTitle; }
    const QString& fullTitle() const { return info().fullTitle; }

    friend constexpr bool operator==(Classifier a, Classifier b) { return a.m_id == b.m_id; }

  private:
    ClassifierId m_id;
};

// The classifier whose table name equals `tableName` exactly (letter case too); nothing when the
// name is no classifier's.
std::optional<Classifier> findClassifier(const QString& tableName);

// The short title of the classifier of `tableName` for a message; the name itself when it is no
// classifier's, so that a message never names another classifier than the one meant.
QString shortTitleOf(const QString& tableName);

// The text columns of the main table from the fifth on, in table order (none for OKDP, OK_P, OK_D).
const std::vector<TextColumn>& textColumns(int index);

// Titles of the hierarchy grid's rows (row 0 = level 1); as many as the classifier has levels.
const QStringList& levelTitles(int index);

// Whether the classifier has a description: every one but OKDP. OKDP shows no description grid
// and offers no description item in the "Вид" menu or in the options.
bool hasDescription(int index);

// The caption of the description's item in the "Вид" menu and in the options: "Примечания" for
// OKP, "Группа амортизации" for OKOF, "Описание группировки. Исключения" for the others.
QString descriptionCaption(int index);

// Titles of the description grid's rows.
const QStringList& descriptionTitles(int index);

// How many text columns, from the fifth on, the description shows: all of textColumns(). OK_P
// and OK_D have none: their description comes from their side tables.
int descriptionColumnCount(int index);

// Whether the description texts are trimmed of leading and trailing blanks (OKP and EKPS).
bool trimsDescriptions(int index);

const CardLayout& cardLayout(int index);

// Side tables of a classifier (table name followed by the suffix).
struct SideTable {
    QString suffix;    // "_UNIT", "_ETKC", "_OKZ", "_KT"
    QString keyColumn; // "K_O_D", "OK_P", "OK_D"
};
const std::vector<SideTable>& sideTables(int index);

// Which classifiers have an additional unit of measure, and on which level.
int extraUnitsLevel(int index); // 0 when none

} // namespace ravk
