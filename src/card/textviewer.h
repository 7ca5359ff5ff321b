#pragma once

#include "classifier/codereferences.h"

#include <QList>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace ravk
{

// A text viewer window: one name or description at full length, read-only, with a vertical
// scroll bar; on top of the main window; closing it only hides it. The codes the text names are
// links, and below the text a line may list the codes whose descriptions name the shown code,
// each a link too; a click on a link reports its code.
class TextViewer : public QWidget
{
    Q_OBJECT

  public:
    TextViewer(const QString& objectName, QWidget* mainWindow);

    // The caption and the text, the `references` found in it (CodeReferenceFinder::find on this
    // very text) shown as links. `referrers`: rich text for the line below the text (see
    // referrersHtml); empty hides the line.
    void setViewerText(const QString& caption, const QString& text,
                       const QList<CodeReference>& references = {},
                       const QString& referrers = QString());
    QString viewerText() const;
    // The line below the text as plain text; empty when it is hidden.
    QString referrersText() const;
    void setViewerFont(const QFont& font);

  signals:
    // The user closed the window.
    void closedByUser();
    // The user clicked the link of `code`.
    void codeLinkActivated(const QString& code);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the viewer, as it closes the program's other small windows.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void followLink(const QUrl& link);
    // The line below the text is as high as its text, up to three lines (then it scrolls).
    void fitReferrers();

    QTextBrowser* m_text;
    QTextBrowser* m_referrers;
    QString m_shownText;
    QString m_shownHtml;
    QString m_shownReferrers;
};

} // namespace ravk
