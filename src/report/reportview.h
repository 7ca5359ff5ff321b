#pragma once

#include "platform/rtf/rtfreader.h"

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <optional>

class QLabel;

namespace ravk
{

class RtfLoader;
class WindowHost;

// The report view: a read-only page over a report document that stands in the main window in
// place of its panels. It only shows the document (text can be selected and copied); a right
// click asks to return to the list. The main window switches its panels and menus; the view
// reads, hands over and saves the document.
class ReportView : public QTextBrowser
{
    Q_OBJECT

  public:
    ReportView(WindowHost& host, QWidget* parent = nullptr);

    // Shows the report file at `path` and makes it the shown report. The file is read aside and
    // put into the view as it is read: a small document is whole when this returns; a large one
    // shows its beginning and grows while the user can work, with a line at the top saying how
    // far it has got. What could be read stays shown when the file is not read whole; the error
    // log and an error box say why. A document beyond the reader's bounds is shown in part, and
    // the line at the top says what was left out.
    void open(const QString& path);
    // Drops the document and stops a reading in progress; the shown report's path stays (it is
    // where "Сохранить" copies from).
    void clearDocument();
    // Whether a document is still being read into the view.
    bool isReading() const { return m_loader != nullptr; }
    // The line at the top of the view: how far the reading has got, or what was left out of the
    // document; empty when there is none.
    QString notice() const;
    // The full path of the shown report; empty until a report was shown.
    const QString& reportPath() const { return m_reportPath; }

    // "MS Word": the shown report in the desktop's program for its type, not waited for; an error
    // box when no program could be started.
    void openInDefaultProgram();
    // "Сохранить": the document read again from its file, then the save dialog; the chosen file
    // gets a copy (none when it is the shown file itself), becomes the shown report and is
    // registered in the catalogue through the comment dialog with `reportRowCount` codes. A
    // failed copy is said and registers nothing.
    void saveReportAs(int reportRowCount);

    // Tests replace how a file is handed to the desktop.
    using Opener = std::function<bool(const QUrl&)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

  signals:
    void returnRequested();
    // The reading started by open() has ended and the document is as whole as it will be.
    void readingFinished();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void readFile(const QString& path, bool errorBox);
    void startReading(const QString& path, bool errorBox);
    void stopReading();
    void readingDone();
    void setNotice(const QString& text);
    void placeNotice();
    std::optional<QString> chooseSaveFile() const;

    WindowHost& m_host;
    QString m_reportPath;
    Opener m_opener;
    RtfLoader* m_loader = nullptr; // the reading in progress, a child of the view
    bool m_errorBox = true;        // a failed reading is said in an error box, not only logged
    QLabel* m_notice = nullptr;
};

} // namespace ravk
