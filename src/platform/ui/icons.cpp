/*
 * Gives commands their toolbar and menu pictures. A table built once on first use maps each object
 * name to an SVG file name in the program's resources. commandIcon looks a name up there and
 * builds the resource path, and commandIconNames lists the table's keys.
 */
#include "platform/ui/icons.h"

#include <QHash>

namespace ravk
{

namespace
{

// Object name of a button or menu item -> picture file (without folder and ".svg").
const QHash<QString, QString>& iconFiles()
{
    // The lambda runs once, at the first call, and the map then lives for the rest of the program.
    static const QHash<QString, QString> files = [] {
        // Each row holds up to two object names for one command, its toolbar button and its menu
        // item; nullptr marks a command with only one name. Several rows share a file, as go-up
        // and open-list do.
        const struct {
            const char* names[2];
            const char* file;
        } table[] = {
            // Level moves and the subtree commands.
            {{"TBNext", "MGDown"}, "go-down"},
            {{"TBPrior", "MGUp"}, "go-up"},
            {{"TBTop", "MGTop"}, "go-top"},
            {{"TBAllDown", "MAllDownSel"}, "mark-below"},
            {{"TBAllDownUn", "MAllDownUn"}, "unmark-below"},
            // Marks.
            {{"TBSelect", "MASel"}, "mark-all"},
            {{"TBUnselect", "MNSel"}, "unmark-all"},
            {{"TBReverse", "MISel"}, "invert-marks"},
            // Deletion and undo.
            {{"TBDelete", "MDel"}, "delete-current"},
            {{"TBSelDel", "MSDel"}, "delete-marked"},
            {{"TBUnSelDel", "MUDel"}, "delete-unmarked"},
            {{"MUndo", nullptr}, "undo"},
            // Searches.
            {{"TBFind", "MFind"}, "find-code"},
            {{"TBContext", "MContext"}, "find-part"},
            {{"TBF3", "MFCont"}, "find-next"},
            {{"TBCSearch", "MSearch"}, "context-search"},
            // Lists, reports, names panel.
            {{"TBOpen", "MLLoad"}, "open-list"},
            {{"TBSave", "MLSave"}, "save-list"},
            {{"MReportCatalog", nullptr}, "open-list"},
            {{"MRepGen", nullptr}, "report"},
            {{"TBPrint", nullptr}, "print"},
            {{"TBClip", nullptr}, "copy-to-clipboard"},
            {{"TBExit", "MExit"}, "exit"},
            // View and help.
            {{"MTreeView", nullptr}, "code-tree"},
            {{"MOptions", nullptr}, "options"},
            {{"MFont", nullptr}, "font"},
            {{"MContent", nullptr}, "help-contents"},
            {{"MKeyboard", nullptr}, "keyboard"},
            {{"MDoc", nullptr}, "documentation"},
            {{"MAbout", nullptr}, "about"},
            // The report settings window: moving a column, applying a heading.
            {{"BUp", nullptr}, "go-up"},
            {{"BDown", nullptr}, "go-down"},
            {{"frComboEdit1", nullptr}, "apply"},
            // The help window's own navigation.
            {{"HelpBack", nullptr}, "go-back"},
            {{"HelpForward", nullptr}, "go-forward"},
        };
        QHash<QString, QString> map;
        for (const auto& entry : table) {
            for (const char* name : entry.names) {
                // Both names of a row map to the same file, so a button and its menu item show one
                // picture.
                if (name)
                    map.insert(QString::fromLatin1(name), QString::fromLatin1(entry.file));
            }
        }
        return map;
    }();
    return files;
}

} // namespace

QIcon commandIcon(const QString& name)
{
    const auto it = iconFiles().constFind(name);
    if (it == iconFiles().constEnd())
        return QIcon();
    // For example, "TBNext" maps to go-down and yields the resource path :/icons/go-down.svg.
    return QIcon(QStringLiteral(":/icons/") + it.value() + QStringLiteral(".svg"));
}

QStringList commandIconNames()
{
    // Keys of a QHash come in no fixed order, so they are sorted to give callers a stable list.
    QStringList names = iconFiles().keys();
    names.sort();
    return names;
}

QIcon programIcon()
{
    QIcon icon(QStringLiteral(":/icons/ravk.svg"));
    return icon;
}

} // namespace ravk
