#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace ravk
{

// A text viewer window: one name or description at full length, read-only, with a vertical
// scroll bar; on top of the main window; closing it only hides it.
class TTextView : public QWidget
{
    Q_OBJECT

  public:
    TTextView(const QString& objectName, QWidget* mainWindow);

    void setViewerText(const QString& caption, const QString& text);
    QString viewerText() const;
    void setViewerFont(const QFont& font);

  signals:
    // The user closed the window.
    void closedByUser();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QPlainTextEdit* m_text;
};

} // namespace ravk
