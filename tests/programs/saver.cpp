// A program that the kill test starts and kills: it saves what the program saves, so that a kill
// at any moment of the save can be checked afterwards.
//   ravk_test_saver exit VARIANT   start the main window on the installation of the environment,
//                                  change the list by VARIANT, close answering Yes
//   ravk_test_saver list VARIANT   write the list file LIST and register it in the catalogue
// It prints "saving" just before the save starts and "saved" when it is done.
#include "app/application.h"
#include "app/mainwindow.h"
#include "catalog/catalogue.h"
#include "catalog/listfile.h"
#include "classifier/connection.h"
#include "platform/config/registry.h"
#include "recordingprompter.h"
#include "worklist/levelmoves.h"

#include <QDir>
#include <cstdio>

namespace
{

void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

int saveAtExit(int variant)
{
    ravk::MainWindow form;
    auto prompter = std::make_unique<ravk::test::RecordingPrompter>();
    prompter->answers.push_back(ravk::Prompter::Answer::Yes);
    form.setPrompter(std::move(prompter));
    if (!form.FormCreate())
        return 3;
    ravk::WorkingList& list = form.session().list;
    // Each variant leaves another list: the codes that do not end with its digit, every
    // variant-th of them marked.
    list.open({QStringLiteral("SELECT * FROM ") + form.session().classifier.table() +
                   QStringLiteral(" WHERE K_O_D NOT LIKE '%%1'").arg(variant % 10),
               QStringLiteral(" ORDER BY K_O_D")});
    for (int r = 0; r < list.count(); r += variant)
        list.toggleMark(r);
    say("saving");
    const bool closed = form.close();
    say("saved");
    return closed ? 0 : 4;
}

int saveList(const QString& file, int variant)
{
    const ravk::ProductValues product = ravk::readProductValues(ravk::Registry());
    ravk::Database catalogue;
    ravk::openCatalogue(catalogue, product.catalogPath);
    QString codes = QStringLiteral("(");
    for (int i = 0; i < 20000; ++i)
        codes += QStringLiteral("'%1 %2',").arg(variant).arg(i, 5, 10, QLatin1Char('0'));
    codes.back() = QLatin1Char(')');
    const QString comment = QStringLiteral("variant %1").arg(variant);
    say("saving");
    if (!ravk::WriteListFile(file, QStringLiteral("OKVED"), comment, codes, QString()))
        return 5;
    const QFileInfo info(file);
    ravk::CatalogueRow row;
    row.Keyword = QStringLiteral("OKVED");
    row.Name = info.completeBaseName();
    row.Ext = info.suffix();
    row.Path = info.absolutePath();
    row.Comment = comment;
    row.CodeNum = 20000;
    row.Type = QStringLiteral("List");
    ravk::registerCatalogueEntry(catalogue, row);
    say("saved");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ravk::Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("exit"))
        return saveAtExit(args[2].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("list"))
        return saveList(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: ravk_test_saver exit VARIANT | list FILE VARIANT\n");
    return 2;
}
