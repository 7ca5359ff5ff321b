#pragma once

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <functional>

class QLabel;

namespace ravk
{

// What the about box shows beside its fixed texts.
struct AboutInfo {
    // The program's version; empty: QCoreApplication::applicationVersion(), and when that is
    // empty too, the version the program was built as.
    QString version;
    // Short titles of the installed classifiers, in registry order ("ОКВЭД", "ОКПД").
    QStringList classifiers;
    // The installation's data folder (catalogue, databases, help, work folder).
    QString dataFolder;
};

// The about box: a fixed-size dialog centred on the screen with a heading, the program's
// picture, version and rights lines, the installed classifiers, the data folder, a web link and
// a mail link (underlined blue; they open in the desktop's browser and mail program) and "OK".
class TAboutBox : public QDialog
{
    Q_OBJECT

  public:
    // Opens an address; returns false when the desktop could not open it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit TAboutBox(const AboutInfo& info, QWidget* parent = nullptr);

    // Creates the box, shows it modally and frees it when it closes.
    static void showAbout(QWidget* parent, const AboutInfo& info);

    static QUrl webAddress();
    static QUrl mailAddress();

    // Tests replace the desktop's opener.
    void setUrlOpener(UrlOpener opener) { m_open = std::move(opener); }
    // Opens a link the way a click on it does.
    void openLink(const QString& link);

  private:
    UrlOpener m_open;
};

} // namespace ravk
