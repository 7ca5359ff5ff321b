#pragma once

#include "app/installedclassifiers.h"

#include <QDialog>
#include <optional>

class QStandardItemModel;
class QTableView;

namespace ravk
{

// The classifier picker: the installed classifiers by their short and full titles, the current
// one marked. Accepting it gives the chosen table name.
class ClassifierChoiceDialog : public QDialog
{
    Q_OBJECT

  public:
    ClassifierChoiceDialog(const std::vector<ClassifierEntry>& entries, QWidget* parent);

    // Shows the picker modally; the chosen table name, or nothing when cancelled.
    static std::optional<QString> choose(QWidget* parent,
                                         const std::vector<ClassifierEntry>& entries);
    QString chosenTable() const;
    QTableView* view() const { return m_view; }

  private:
    std::vector<ClassifierEntry> m_entries;
    QStandardItemModel* m_model;
    QTableView* m_view;
};

} // namespace ravk
