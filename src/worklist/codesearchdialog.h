#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravk
{

// The code search dialog: a small modal window in the colours of a tooltip with a label, an edit
// field, "Найти" (the default button, closes with OK) and "Отмена". The caller sets the caption and
// the label's text; every time the dialog is shown the edit is emptied and takes the focus.
class CodeSearchDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit CodeSearchDialog(QWidget* parent = nullptr);

    void setLabelText(const QString& text);
    // The edit's text as typed, and converted to upper case.
    QString text() const;
    QString upperText() const;

    // Creates the dialog with `caption` and `label`, shows it modally and frees it; the typed text
    // after "Найти", nothing after "Отмена" or Esc.
    static std::optional<QString> ask(QWidget* parent, const QString& caption,
                                      const QString& label);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace ravk
