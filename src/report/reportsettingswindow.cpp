/*
 * Builds the modal report settings dialog and keeps it a mirror of a ReportSettings object that
 * holds all of its state. Every user signal goes through act(), which runs the matching
 * ReportSettings method and then sync(), which rewrites every widget from the settings with their
 * signals blocked so the rewrite does not loop back. A non-spontaneous show resets the settings
 * from the session's classifier. The form button passes the session's working list and the
 * settings' choices to ReportGenerator, closes the dialog on a written workbook and then opens it,
 * or offers to open its folder.
 */
#include "reportsettingswindow.h"

#include "catalog/userfolder.h"
#include "platform/config/errorlog.h"
#include "platform/prompter.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/icons.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "reportgenerator.h"
#include "workbookopen.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// Every list has the same fixed height of 150 and single selection; only the width comes from the
// caller.
QListWidget* makeList(QWidget* parent, const char* name, int width)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFixedWidth(width);
    list->setFixedHeight(150);
    return list;
}

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in the heading editor must not press a button of the dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The icon is asked for under the button's object name, so renaming the button also changes which
// icon it gets.
QToolButton* makePictureButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(commandIcon(QString::fromLatin1(name)));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(hint);
    b->setFixedSize(32, 32);
    return b;
}

// A radio group: a titled box of radio buttons, ids in caption order.
QButtonGroup* makeRadioGroup(QGroupBox* box, const QStringList& captions, int columns)
{
    // Button ids are the caption indexes, and object names are the box's name plus the index, e.g.
    // "RGCodes0". The sync() and connectChoices() code relies on these ids.
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], box);
        b->setObjectName(box->objectName() + QString::number(i));
        group->addButton(b, i);
        // Buttons fill the grid row by row: with 2 columns, index 2 goes to row 1, column 0.
        grid->addWidget(b, i / columns, i % columns);
    }
    return group;
}

QGroupBox* makeBox(QWidget* parent, const char* name, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Replaces the entries of a list when they differ, and selects `row` (-1: none).
void showList(QListWidget* list, const QStringList& entries, int row)
{
    // The items are rebuilt only when the text differs, so a change of selection alone keeps the
    // existing items.
    bool same = list->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = list->item(i)->text() == entries[i];
    if (!same) {
        list->clear();
        list->addItems(entries);
    }
    // An out-of-range row, such as -1 or 5 in a three-entry list, clears both the current row and
    // the selection, so no entry looks chosen.
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

void check(QButtonGroup* group, int id)
{
    // An id with no button leaves the group unchanged.
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

} // namespace

// The opener and the program check are held as callables, and openWorkbook() uses them. sync()
// right after build() shows the settings' initial state before any reset.
ReportSettingsWindow::ReportSettingsWindow(WindowHost& host, QWidget* parent)
    : QDialog(parent), m_host(host),
      m_open([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_hasProgram(&desktopOpensWorkbooks)
{
    setObjectName(QStringLiteral("TReportClass"));
    setWindowTitle(u("Формирование отчета"));
    setModal(true);
    build();
    sync();
}

void ReportSettingsWindow::build()
{
    // The widgets are made in their tabbing order: choices, columns, buttons.
    QLayout* choices = buildChoices();
    QLayout* columns = buildColumns();
    QLayout* buttons = buildButtons();
    auto* main = new QVBoxLayout(this);
    main->addLayout(choices);
    main->addSpacing(6);
    main->addLayout(columns);
    main->addSpacing(6);
    main->addLayout(buttons);
    // A fixed-size dialog: as large as its contents ask.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The page layout keeps what the user sets between reports.
    const ReportPageSetup& page = m_settings.page();
    m_margin->setValue(page.marginMm);
    m_tableBorder->setChecked(page.tableBorder);
    m_pageNumbers->setChecked(page.pageNumbers);
    m_pageTitle->setChecked(page.pageTitle);

    // Bound once the widgets show the stored page layout, so that showing it changes nothing.
    connectChoices();
    connectColumns();
}

QLayout* ReportSettingsWindow::buildChoices()
{
    auto* levelsBox = makeBox(this, "LevelsBox", u("Уровни, выводимые в отчет"));
    // The items become checkable in sync(), which creates them. Toggling a check reaches
    // LevelsClickCheck through itemChanged.
    m_levels = new QListWidget(levelsBox);
    m_levels->setObjectName(QStringLiteral("Levels"));
    m_levels->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* levelsLayout = new QVBoxLayout(levelsBox);
    levelsLayout->addWidget(m_levels);
    levelsBox->setFixedWidth(230);

    m_codesBox = makeBox(this, "RGCodes", u("Коды, выводимые в отчет"));
    // The ids 0..2 match the ReportCodes values. connectChoices() casts an id with
    // ReportCodes(id), and sync() maps back with static_cast.
    m_codes = makeRadioGroup(m_codesBox, reportCodesCaptions(), 1);

    // The output kind is always a workbook; the choice is kept but never shown.
    m_typeBox = makeBox(this, "RGType", u("Вид"));
    // This group is local and never connected: id 1 (the workbook) is checked and stays so.
    auto* type = makeRadioGroup(m_typeBox, {u("MS Word"), u("MS Excel")}, 2);
    check(type, 1);
    m_typeBox->hide();

    QLayout* pageColumn = buildPageLayout();

    auto* codesColumn = new QVBoxLayout;
    codesColumn->addWidget(m_codesBox);
    codesColumn->addWidget(m_typeBox);
    codesColumn->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(levelsBox);
    top->addLayout(codesColumn);
    top->addLayout(pageColumn);
    return top;
}

QLayout* ReportSettingsWindow::buildPageLayout()
{
    auto* formatBox = makeBox(this, "RGFormat", u("Формат"));
    // Id 0 is A3 and id 1 is A4. connectChoices() and sync() both use this mapping, so the caption
    // order must not change.
    m_format = makeRadioGroup(formatBox, paperFormatCaptions(), 2);
    auto* orientationBox = makeBox(this, "RGOrientation", u("Ориентация листа"));
    // Id 0 is Portrait and id 1 is Landscape, which is the same mapping used in connectChoices()
    // and sync().
    m_orientation = makeRadioGroup(orientationBox, orientationCaptions(), 1);

    m_margin = new QSpinBox(this);
    m_margin->setObjectName(QStringLiteral("RxSpinEdit2"));
    // The spin's range is the same 0..100 that setMarginMm keeps, so the widget and the settings
    // cannot disagree.
    m_margin->setRange(kMinMarginMm, kMaxMarginMm);
    auto* marginLabel = new QLabel(u("Отступ (мм):"), this);
    marginLabel->setBuddy(m_margin);
    m_tableBorder = new QCheckBox(u("Рамки таблицы"), this);
    m_tableBorder->setObjectName(QStringLiteral("TableBorder"));
    m_pageNumbers = new QCheckBox(u("Номера страниц"), this);
    m_pageNumbers->setObjectName(QStringLiteral("PageNumbers"));
    m_pageTitle = new QCheckBox(u("Шапка на каждой странице"), this);
    m_pageTitle->setObjectName(QStringLiteral("PageTitle"));

    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(marginLabel);
    marginRow->addWidget(m_margin);
    marginRow->addStretch(1);
    auto* pageColumn = new QVBoxLayout;
    pageColumn->addWidget(formatBox);
    pageColumn->addWidget(orientationBox);
    pageColumn->addLayout(marginRow);
    pageColumn->addWidget(m_tableBorder);
    pageColumn->addWidget(m_pageNumbers);
    pageColumn->addWidget(m_pageTitle);
    pageColumn->addStretch(1);
    return pageColumn;
}

QLayout* ReportSettingsWindow::buildColumns()
{
    m_parameters = makeList(this, "Parameters", 190);
    m_reportParameters = makeList(this, "ReportParameters", 190);
    m_columnsName = makeList(this, "ColumnsName", 190);
    // The width list is as narrow as the width spin below it, so that the two line up.
    m_columnsWidth = makeList(this, "ColumnsWidth", 64);

    m_right = makeButton(this, "BRight", QStringLiteral(">"));
    m_left = makeButton(this, "BLeft", QStringLiteral("<"));
    m_rightAll = makeButton(this, "BRightAll", QStringLiteral(">>"));
    QFont bold = m_rightAll->font();
    bold.setBold(true);
    m_rightAll->setFont(bold);
    for (QPushButton* b : {m_right, m_left, m_rightAll})
        b->setFixedWidth(40);
    m_up = makePictureButton(this, "BUp", u("Колонку выше"));
    m_down = makePictureButton(this, "BDown", u("Колонку ниже"));

    m_headingEdit = new QLineEdit(this);
    m_headingEdit->setObjectName(QStringLiteral("frComboEdit1"));
    m_headingEdit->setFixedWidth(190);
    // The trailing icon inside the edit is the apply button. Its triggered signal and Enter in the
    // edit both call frComboEdit1ButtonClick.
    m_applyHeading = m_headingEdit->addAction(commandIcon(QStringLiteral("frComboEdit1")),
                                              QLineEdit::TrailingPosition);
    m_applyHeading->setObjectName(QStringLiteral("frComboEdit1Button"));
    m_applyHeading->setToolTip(u("Применить наименование и ширину к выбранной колонке"));

    m_widthSpin = new QSpinBox(this);
    m_widthSpin->setObjectName(QStringLiteral("RxSpinEdit1"));
    // This is the same 4..200 range that setWidthSpin keeps.
    m_widthSpin->setRange(kMinColumnWidth, kMaxColumnWidth);
    m_widthSpin->setFixedWidth(64);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(m_right);
    moves->addWidget(m_left);
    moves->addWidget(m_rightAll);
    moves->addStretch(1);
    auto* order = new QVBoxLayout;
    order->addStretch(1);
    order->addWidget(m_up);
    order->addWidget(m_down);
    order->addStretch(1);

    // Grid columns 1 and 5 hold the move and order buttons. The two editors sit in row 2, under
    // the heading list and the width list.
    auto* columns = new QGridLayout;
    columns->addWidget(makeLabel(this, u("Параметры")), 0, 0);
    columns->addWidget(makeLabel(this, u("Параметры,\nвыводимые в отчет")), 0, 2);
    columns->addWidget(makeLabel(this, u("Наименование\nколонок отчета")), 0, 3);
    columns->addWidget(makeLabel(this, u("Ширина\nколонок")), 0, 4);
    columns->addWidget(m_parameters, 1, 0);
    columns->addLayout(moves, 1, 1);
    columns->addWidget(m_reportParameters, 1, 2);
    columns->addWidget(m_columnsName, 1, 3);
    columns->addWidget(m_columnsWidth, 1, 4);
    columns->addLayout(order, 1, 5);
    columns->addWidget(m_headingEdit, 2, 3);
    columns->addWidget(m_widthSpin, 2, 4);
    return columns;
}

QLayout* ReportSettingsWindow::buildButtons()
{
    m_form = makeButton(this, "FormButton", u("Сформировать отчет"));
    m_help = makeButton(this, "BHelp", u("Помощь"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_form);
    buttons->addWidget(m_help);
    // These two are connected directly rather than through act(), because neither changes the
    // settings that sync() shows.
    connect(m_form, &QPushButton::clicked, this, &ReportSettingsWindow::FormButtonClick);
    connect(m_help, &QPushButton::clicked, this, &ReportSettingsWindow::BHelpClick);
    return buttons;
}

void ReportSettingsWindow::connectChoices()
{
    // itemChanged also fires for programmatic changes, but sync() blocks m_levels, so only the
    // user's check toggles arrive here.
    connect(m_levels, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = m_levels->row(item);
        const bool on = item->checkState() == Qt::Checked;
        act([this, row, on] { m_settings.LevelsClickCheck(row, on); });
    });
    // idClicked fires only on user clicks. The setChecked calls in sync() do not trigger it.
    connect(m_codes, &QButtonGroup::idClicked, this,
            [this](int id) { act([this, id] { m_settings.setCodes(ReportCodes(id)); }); });
    connect(m_format, &QButtonGroup::idClicked, this, [this](int id) {
        act([this, id] { m_settings.setPaperFormat(id == 0 ? PaperFormat::A3 : PaperFormat::A4); });
    });
    connect(m_orientation, &QButtonGroup::idClicked, this, [this](int id) {
        act([this, id] {
            m_settings.setOrientation(id == 0 ? PageOrientation::Portrait
                                              : PageOrientation::Landscape);
        });
    });
    // The margin spin is blocked during sync(), so only user changes reach setMarginMm.
    connect(m_margin, &QSpinBox::valueChanged, this,
            [this](int v) { act([this, v] { m_settings.setMarginMm(v); }); });
    connect(m_tableBorder, &QCheckBox::toggled, this,
            [this](bool on) { act([this, on] { m_settings.setTableBorder(on); }); });
    connect(m_pageNumbers, &QCheckBox::toggled, this,
            [this](bool on) { act([this, on] { m_settings.setPageNumbers(on); }); });
    connect(m_pageTitle, &QCheckBox::toggled, this,
            [this](bool on) { act([this, on] { m_settings.setPageTitle(on); }); });
}

void ReportSettingsWindow::connectColumns()
{
    // The available list reacts to every change of the current row, from the mouse or the
    // keyboard. The value -1 comes through as well.
    connect(m_parameters, &QListWidget::currentRowChanged, this,
            [this](int row) { act([this, row] { m_settings.selectParameter(row); }); });
    // A click on the entry already selected counts as well: it gives up and down back after a
    // click on a heading or a width.
    const auto onClick = [this](QListWidget* list, void (ReportSettings::*handler)(int)) {
        // A click that moves the current row emits both currentRowChanged and itemClicked, so the
        // handler gets the same row twice and must accept that.
        const auto run = [this, handler](int row) {
            act([this, handler, row] { (m_settings.*handler)(row); });
        };
        connect(list, &QListWidget::currentRowChanged, this, run);
        connect(list, &QListWidget::itemClicked, this,
                [list, run](QListWidgetItem* item) { run(list->row(item)); });
    };
    onClick(m_reportParameters, &ReportSettings::ReportParametersClick);
    onClick(m_columnsName, &ReportSettings::ColumnsNameClick);
    onClick(m_columnsWidth, &ReportSettings::ColumnsWidthClick);
    // A double click is preceded by the click signals, so ColumnsNameClick has already run for the
    // row.
    connect(m_columnsName, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = m_columnsName->row(item);
        act([this, row] { m_settings.ColumnsNameDblClick(row); });
    });
    connect(m_columnsWidth, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = m_columnsWidth->row(item);
        act([this, row] { m_settings.ColumnsWidthDblClick(row); });
    });

    // textEdited is emitted only for user typing, not for the setText call in sync(), so the
    // editor and the settings do not feed each other.
    connect(m_headingEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        act([this, text] { m_settings.setHeadingEdit(text); });
    });
    connect(m_widthSpin, &QSpinBox::valueChanged, this,
            [this](int v) { act([this, v] { m_settings.setWidthSpin(v); }); });
    const auto apply = [this] { act([this] { m_settings.frComboEdit1ButtonClick(); }); };
    connect(m_applyHeading, &QAction::triggered, this, apply);
    // Enter applies as well. makeButton keeps every dialog button from being default, so Enter
    // does nothing else.
    connect(m_headingEdit, &QLineEdit::returnPressed, this, apply);

    // The move and order buttons pass moveFocus, so that after the click the keyboard focus goes
    // to the list named by the settings' focus.
    connect(m_right, &QPushButton::clicked, this,
            [this] { act([this] { m_settings.BRightClick(); }, true); });
    connect(m_left, &QPushButton::clicked, this,
            [this] { act([this] { m_settings.BLeftClick(); }, true); });
    connect(m_rightAll, &QPushButton::clicked, this,
            [this] { act([this] { m_settings.BRightAllClick(); }, true); });
    connect(m_up, &QToolButton::clicked, this,
            [this] { act([this] { m_settings.BUpClick(); }, true); });
    connect(m_down, &QToolButton::clicked, this,
            [this] { act([this] { m_settings.BDownClick(); }, true); });
}

// The order matters: the state changes first, sync() then shows it, and only then does focus move,
// so the target list already holds its new rows.
void ReportSettingsWindow::act(const std::function<void()>& action, bool moveFocus)
{
    action();
    sync();
    if (moveFocus)
        applyFocus();
}

void ReportSettingsWindow::sync()
{
    // Without these blockers, each setter below would emit the signal that act() listens to and
    // re-enter the settings in the middle of a sync. The buttons need no blocker, since only their
    // enabled state is set.
    const QSignalBlocker b1(m_levels), b2(m_codes), b3(m_format), b4(m_orientation), b5(m_margin),
        b6(m_tableBorder), b7(m_pageNumbers), b8(m_pageTitle), b9(m_parameters),
        b10(m_reportParameters), b11(m_columnsName), b12(m_columnsWidth), b13(m_headingEdit),
        b14(m_widthSpin);

    // Levels: the items of the classifier with their checks.
    const QStringList& items = m_settings.levelsItems();
    // The items are rebuilt only when their text differs, for instance after a reset to another
    // classifier. Otherwise the existing items keep their flags.
    bool sameItems = m_levels->count() == items.size();
    for (int i = 0; sameItems && i < items.size(); ++i)
        sameItems = m_levels->item(i)->text() == items[i];
    if (!sameItems) {
        m_levels->clear();
        for (const QString& text : items) {
            auto* item = new QListWidgetItem(text, m_levels);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    const std::vector<bool>& checks = m_settings.levelsChecks();
    for (int i = 0; i < m_levels->count(); ++i) {
        // A checks vector shorter than the list leaves the remaining items unchecked.
        const bool on = static_cast<size_t>(i) < checks.size() && checks[static_cast<size_t>(i)];
        m_levels->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_levels->setEnabled(m_settings.levelsEnabled());

    // The id is the enum value, for example Marked is 1, which selects the second radio button.
    check(m_codes, static_cast<int>(m_settings.codes()));
    m_codesBox->setEnabled(m_settings.codesEnabled());

    const ReportPageSetup& page = m_settings.page();
    check(m_format, page.format == PaperFormat::A3 ? 0 : 1);
    check(m_orientation, page.orientation == PageOrientation::Portrait ? 0 : 1);
    m_margin->setValue(page.marginMm);
    m_tableBorder->setChecked(page.tableBorder);
    m_pageNumbers->setChecked(page.pageNumbers);
    m_pageTitle->setChecked(page.pageTitle);

    showList(m_parameters, m_settings.Parameters(), m_settings.parametersRow());
    showList(m_reportParameters, m_settings.ReportParameters(), m_settings.reportParametersRow());
    showList(m_columnsName, m_settings.ColumnsName(), m_settings.columnsNameRow());
    showList(m_columnsWidth, m_settings.ColumnsWidth(), m_settings.columnsWidthRow());
    // setText moves the cursor to the end, so it is called only on a real difference. Typing in
    // the middle of the heading leaves the cursor where it is.
    if (m_headingEdit->text() != m_settings.headingEdit())
        m_headingEdit->setText(m_settings.headingEdit());
    m_widthSpin->setValue(m_settings.widthSpin());

    m_right->setEnabled(m_settings.rightEnabled());
    m_rightAll->setEnabled(m_settings.rightAllEnabled());
    m_left->setEnabled(m_settings.leftEnabled());
    m_up->setEnabled(m_settings.upEnabled());
    m_down->setEnabled(m_settings.downEnabled());
    m_form->setEnabled(m_settings.formEnabled());
}

void ReportSettingsWindow::applyFocus()
{
    // Only two focus targets exist, and any value other than ReportParameters gives the available
    // list.
    QListWidget* target = m_settings.focus() == ReportSettings::Focus::ReportParameters
                              ? m_reportParameters
                              : m_parameters;
    target->setFocus(Qt::OtherFocusReason);
}

void ReportSettingsWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show from the window system (the window restored after the main window was minimised)
    // is no new opening: the set-up stays.
    if (e->spontaneous())
        return;
    // Every programmatic show recentres the dialog and resets the lists and code choice. Margin
    // and the three check boxes survive, because reset keeps them.
    centreOnScreen(*this);
    FormActivate();
}

void ReportSettingsWindow::FormActivate()
{
    const Session& s = m_host.session();
    // The session is read at each activation, so a change of classifier between two openings gives
    // new levels and parameters.
    act([this, &s] { m_settings.reset(s.classifier.index(), s.ReportAllCodes); }, true);
}

void ReportSettingsWindow::FormButtonClick()
{
    Session& s = m_host.session();
    // The generator reads the session's own records through the pointer during generate(); none of
    // them is copied here.
    ReportInput input;
    input.classifier = s.classifier.index();
    input.table = s.classifier.table();
    input.workingList = &s.list.records();
    input.unmarkedSet = s.list.unmarkedSet();
    input.markedSet = s.list.markedSet();
    input.reportAllCodes = s.ReportAllCodes;
    input.choices = m_settings.choices();

    // The generator gets the prompter and the status sink, so it tells the user about its own
    // failures.
    ReportGenerator generator(m_host.prompter(), m_host.statusSink());
    // Reports go where the user finds them, not into the program's work folder.
    const ReportGenerator::Result result =
        generator.generate(s.classifierDb, input, UserFolder::current());
    // The count changes only when the report found rows.
    if (generator.ReportRowCount() > 0)
        m_reportRowCount = generator.ReportRowCount();

    // Written closes the dialog before opening the workbook. WriteFailed goes only to the error
    // log, and the dialog stays open as in the other cases.
    switch (result.outcome) {
    case ReportGenerator::Outcome::Written:
        accept();
        openWorkbook(result.path);
        break;
    case ReportGenerator::Outcome::WriteFailed:
        appendErrorLog(QStringLiteral("Report: ") + result.error);
        break;
    default:
        // The generation has told the user; the window stays open.
        break;
    }
}

// The notice is shown first, whatever happens next. A missing program check counts as no program,
// so the user is then asked directly.
void ReportSettingsWindow::openWorkbook(const QString& path)
{
    if (StatusSink* status = m_host.statusSink())
        status->showNotice(reportWrittenText(path));
    // The desktop's opener says yes for a file that no program will show: ask first.
    if (m_hasProgram && m_hasProgram() && m_open(QUrl::fromLocalFile(path)))
        return;
    // Declining the offer ends here, and the written file stays where it is.
    if (!m_host.prompter().offer(reportNotOpenedText(), QDir::toNativeSeparators(path),
                                 reportOpenFolderCaption()))
        return;
    // For a path such as /home/u/report.xlsx, this is /home/u, so the user's file manager opens on
    // the report's folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (!m_open(QUrl::fromLocalFile(folder)))
        m_host.prompter().error(folderNotOpenedText(), QDir::toNativeSeparators(folder));
}

void ReportSettingsWindow::BHelpClick()
{
    // Help uses the session's help path and shows its errors through the host's prompter.
    HelpWindow::openHelp(this, m_host.session().HelpPath, HelpReportSettings, &m_host.prompter());
}

} // namespace ravk
