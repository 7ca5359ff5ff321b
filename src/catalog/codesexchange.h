#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace ravk
{

class NameIndex;
class WindowHost;
struct CodeOut;

// Lists that come from and go to other programs, as the main window's commands run them:
// "Вставить коды" and "Коды из файла..." (codes found in a text, applied to the working list
// through the codes window), "Копировать коды" (code and name on the clipboard as text and as a
// table of text cells) and "Сохранить коды как таблицу..." (a workbook of text cells).
class CodesExchange
{
  public:
    // The search line's name index when it is built, else null: it is then read here once.
    using ReadyIndex = std::function<std::shared_ptr<const NameIndex>()>;
    CodesExchange(WindowHost& host, QWidget* window, ReadyIndex readyIndex);

    void pasteCodes();
    void codesFromFile();
    void copyCodes();
    void saveCodesTable();

    // The codes window for `text`; `source` says where the text came from. Nothing is shown
    // (only a notice) when the text holds nothing that looks like a code.
    void openCodesWindow(const QString& text, const QString& source);

  private:
    std::shared_ptr<const NameIndex> nameIndex();
    // The codes to copy or save: all, or the marked ones when the user says so; nothing when
    // the question was cancelled.
    std::optional<std::vector<CodeOut>> chosenCodes();

    WindowHost& m_host;
    QWidget* m_window;
    ReadyIndex m_readyIndex;
    std::shared_ptr<const NameIndex> m_index;
    QString m_lastFolder;
};

} // namespace ravk
