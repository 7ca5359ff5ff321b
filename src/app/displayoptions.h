#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace ravk
{

class Registry;

// The display options of one classifier, the integer value "Options" of its registry key, as a
// set of named flags. The options dialog writes them; ApplyOptions reads them at the first
// activation and after the dialog.
struct DisplayOptions {
    static constexpr qint64 kQuickNames = 0x01;
    static constexpr qint64 kHierarchy = 0x02;
    static constexpr qint64 kNames = 0x04;
    static constexpr qint64 kDescription = 0x10;
    static constexpr qint64 kUndo = 0x20;
    static constexpr qint64 kReportAllCodes = 0x40;
    static constexpr qint64 kTree = 0x80;

    bool quickNames = true;      // the names panel shows only a few codes from the current one
    bool hierarchy = true;       // the hierarchy grid is shown
    bool names = true;           // the names panel is shown
    bool description = false;    // the description grid is shown
    bool undo = true;            // list undo is on
    bool reportAllCodes = false; // reports cover every code of the list
    bool tree = false;           // the code tree is shown

    // Whether the options dialog offers the description grid (every classifier but OKDP) and the
    // code tree (every classifier but OK_P and OK_D).
    static bool offersDescription(int classifier);
    static bool offersTree(int classifier);

    // Every bit is taken as it stands (bits the program does not use are ignored), so a stored
    // value is applied unchanged even where the dialog would not have set a bit.
    static DisplayOptions fromBits(qint64 value);
    // The value the dialog stores: the description bit never for OKDP, the tree bit never for
    // OK_P and OK_D.
    qint64 toBits(int classifier) const;

    bool operator==(const DisplayOptions&) const = default;
};

// "Options" of the classifier `tableName`; nothing when the value is missing or not a number.
std::optional<DisplayOptions> readDisplayOptions(const Registry& registry,
                                                 const QString& tableName);

// Writes `value` as the integer "Options" of the classifier `tableName`, creating it when needed,
// into the registry store at `registryPath` (empty: the configured one). False when the store
// cannot be written.
bool writeDisplayOptions(const QString& tableName, qint64 value,
                         const QString& registryPath = QString());

} // namespace ravk
