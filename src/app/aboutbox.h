#pragma once

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <functional>

class QLabel;

namespace ravk
{

class Prompter;

// What the about box shows beside its fixed texts.
struct AboutInfo {
    // The program's version; empty: QCoreApplication::applicationVersion(), and when that is
    // empty too, the version the program was built as.
    QString version;
    // Short titles of the installed classifiers, in registry order ("ОКВЭД", "ОКПД").
    QStringList classifiers;
    // The installation's data folder (catalogue, databases, help, work folder).
    QString dataFolder;
    // The program's help file; its folder holds the installed documentation.
    QString helpPath;
};

// The about box: a fixed-size dialog centred on the screen with a heading, the program's
// picture, version and rights lines, the installed classifiers, the data folder, two links
// (underlined blue) and "OK". The first link closes the box and opens the help at its contents;
// the second opens the folder of the help and documentation in the desktop's file manager. A
// link whose file or folder is missing is shown as a plain text that says so.
class AboutBox : public QDialog
{
    Q_OBJECT

  public:
    // Opens an address; returns false when the desktop could not open it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit AboutBox(const AboutInfo& info, QWidget* parent = nullptr);

    // Creates the box, shows it modally and frees it when it closes; when its help link was
    // chosen, the help then opens at its contents over `parent` (`prompter` tells when it
    // cannot).
    static void showAbout(QWidget* parent, const AboutInfo& info, Prompter* prompter = nullptr);

    // Where the two links lead: the help file and its folder; empty when missing.
    QUrl helpAddress() const { return m_help; }
    QUrl folderAddress() const { return m_folder; }

    // Tests replace the desktop's opener.
    void setUrlOpener(UrlOpener opener) { m_open = std::move(opener); }
    // Opens a link the way a click on it does.
    void openLink(const QString& link);
    // Whether the help link closed the box.
    bool helpRequested() const { return m_helpRequested; }

  private:
    UrlOpener m_open;
    QUrl m_help;
    QUrl m_folder;
    bool m_helpRequested = false;
};

} // namespace ravk
