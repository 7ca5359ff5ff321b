#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace ravk
{

// Context numbers of the program's help file. Topic N is the element whose id (or anchor name)
// is "topicN"; the contents are the beginning of the file.
enum HelpTopic : int {
    HelpContents = 0,
    HelpKeyboard = 1,       // keys and mouse of the list grid, menu shortcuts
    HelpCatalogue = 2,      // the catalogue of lists and reports
    HelpMainWindow = 3,     // the main window and the code card
    HelpReportSettings = 4, // the report settings window and the workbook
    HelpOptionsPanels = 5, // options: "Наименования группировок" and "Панели"
    HelpOptionsPerformance = 6, // options: "Быстродействие"
    HelpCodeSearch = 7,         // finding codes in the working list
    HelpContextSearch = 8,      // the context search window
    HelpCodeTree = 9,           // the code tree
    HelpSavingList = 10,        // saving a list, copying and moving list files
    HelpReportView = 11,        // viewing and saving a report document
    HelpClassifiers = 12,       // the classifiers and their levels
    HelpInstall = 13,           // installing classifiers: the first start and the installer window
};

// Every context number that the program opens in its help file.
QList<int> programHelpTopics();

// "topic" followed by the number.
QString helpTopicAnchor(int context);

// The numbered topics that an HTML text defines (by id or by anchor name), in order of
// appearance, each once.
QList<int> helpTopicsInHtml(const QString& html);

// A file is shown as HTML when its name ends in .html, .htm or .xhtml; any other file is plain
// text.
bool isHtmlHelpFile(const QString& path);

// Where a help request leads. `error` is empty when the file can be shown: `url` is the file,
// with the topic's anchor as its fragment (none for the contents), and `plainText` holds the
// decoded text of a plain text file. A document that defines no numbered topic at all (a
// classifier's own documentation, a text file) opens at its beginning for topic 1.
struct HelpTarget {
    QUrl url;
    bool isHtml = true;
    QString plainText;
    QString error;
};
HelpTarget resolveHelp(const QString& path, int context);

} // namespace ravk
