/*
 * Declares the Prompter implementation that answers each request with a Qt dialog. Every method
 * except beep builds its own modal dialog over the stored widget and returns only after the user
 * closes it.
 */
#pragma once

#include "platform/prompter.h"

class QWidget;

namespace ravk
{

// The prompter of the running program: Qt message boxes over the main window.
class MessagePrompter : public Prompter
{
  public:
    explicit MessagePrompter(QWidget* parent) : m_parent(parent) {}

    void message(const QString& text) override;
    void error(const QString& text, const QString& details = QString()) override;
    Answer askYesNoCancel(const QString& text) override;
    Answer askYesNo(const QString& text) override;
    Answer askYesNoError(const QString& text) override;
    bool offer(const QString& text, const QString& details, const QString& action) override;
    void beep() override;
    bool choosePrinter(QPrinter& printer) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    std::optional<QString> chooseFile(const FileChoice& choice) override;

  private:
    // Parent of every box and dialog. It is held here, not owned.
    QWidget* m_parent;
};

} // namespace ravk
