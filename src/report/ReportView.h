#pragma once

#include "platform/rtfreader.h"

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <optional>

namespace ravk
{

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

    // Shows the report file at `path` and makes it the shown report. What could be read stays
    // shown when the file is not read whole; the error log and an error box say why.
    void open(const QString& path);
    // Drops the document; the shown report's path stays (it is where "Сохранить" copies from).
    void clearDocument();
    // The full path of the shown report; empty until a report was shown.
    const QString& reportPath() const { return m_reportPath; }

    // "MS Word": the shown report in the desktop's program for its type, not waited for; an error
    // box when no program could be started.
    void MWordClick();
    // "Сохранить": the document read again from its file, then the save dialog; the chosen file
    // gets a copy (none when it is the shown file itself), becomes the shown report and is
    // registered in the catalogue through the comment dialog with `reportRowCount` codes. A
    // failed copy is said and registers nothing.
    void MRSaveClick(int reportRowCount);

    // Tests replace how a file is handed to the desktop.
    using Opener = std::function<bool(const QUrl&)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

  signals:
    void returnRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    RtfResult showFile(const QString& path);
    std::optional<QString> chooseSaveFile() const;

    WindowHost& m_host;
    QString m_reportPath;
    Opener m_opener;
};

} // namespace ravk
