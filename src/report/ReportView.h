#pragma once

#include "platform/rtfreader.h"

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <optional>

namespace ravk
{

// The report view: a read-only page over a report document that stands in the main window in
// place of its panels. It only shows the document (text can be selected and copied); a right
// click asks to return to the list.
class ReportView : public QTextBrowser
{
    Q_OBJECT

  public:
    explicit ReportView(QWidget* parent = nullptr);

    // Shows the file at `path` and makes it the shown report. What could be read stays shown when
    // the file is not read whole; the result then says why.
    RtfResult showFile(const QString& path);
    // Drops the document; the shown report's path stays (it is where "Сохранить" copies from).
    void clearDocument();

    // The full path of the shown report; empty until a report was shown.
    const QString& reportPath() const { return m_reportPath; }
    void setReportPath(const QString& path) { m_reportPath = path; }

    // Opens the shown report in the desktop's program for its type, without waiting for it.
    // False when no program could be started.
    bool openExternally() const;
    // Tests replace how a file is handed to the desktop.
    using Opener = std::function<bool(const QUrl&)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The save dialog of "Сохранить", proposing the shown file; the chosen file, or nothing when
    // the user cancelled.
    static std::optional<QString> chooseSaveFile(QWidget* parent, const QString& proposed,
                                                 const QString& folder);

  signals:
    void returnRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QString m_reportPath;
    Opener m_opener;
};

} // namespace ravk
