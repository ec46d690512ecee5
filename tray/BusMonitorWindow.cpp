/*
 * Builds the bus monitor window and wires it between the main window and the telegram model. The
 * constructor lays out the controls, then fills the project list, applies the settings lock and
 * shows the status. Opening the window with showMonitor subscribes the model to the main window's
 * handled telegrams, and closing or destroying the window unsubscribes it. Filter, pause and clear
 * act on the model directly, and both the model's updates and the member names' changes redraw the
 * status line. Picking a project writes it to the main window's settings and points the member
 * names at that project's folder, but only while the settings are unlocked.
 */
#include "tray/BusMonitorWindow.h"

#include "desktop/Dialogs.h"
#include "monitor/BusMonitorPacket.h"
#include "monitor/MonitorProject.h"
#include "platform/core/Error.h"
#include "platform/core/Logger.h"
#include "tray/TMessages.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using monitor::MonitorProject::kKey;
using monitor::MonitorProject::kSection;

namespace {

// Creates a widget from the given constructor arguments followed by the parent, and gives it an
// object name. The parent takes ownership, so the caller keeps only a raw pointer. For example,
// make<QLabel>(name, this, text) calls new QLabel(text, this).
template <typename W, typename... Args> W *make(const QString &name, QWidget *parent, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

} // namespace

// m_model is built from m_names, which is declared before it in the class and so is already
// constructed. createControls must run before fillProjects and refreshLock, because both use
// cbbProject. The status is drawn last, so it already reflects the loaded names.
BusMonitorWindow::BusMonitorWindow(TMessages &messages, QStringList functionTexts, QString localDir,
                                   Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_messages(messages), m_localDir(std::move(localDir)), m_dialogs(dialogs),
      m_model(m_names, std::move(functionTexts))
{
    setObjectName(u"BusMonitor"_s);
    setWindowTitle(u"Busmonitor"_s);
    createControls();
    connect(&m_model, &monitor::BusMonitorModel::updated, this, &BusMonitorWindow::showStatus);
    connect(&m_names, &monitor::MemberNames::changed, this, &BusMonitorWindow::showStatus);
    connect(&m_messages, &TMessages::settingsUnlockedChanged, this, &BusMonitorWindow::refreshLock);
    fillProjects();
    refreshLock();
    showStatus();
}

// Ends the telegram subscription before the model goes away with this window.
BusMonitorWindow::~BusMonitorWindow()
{
    listen(false);
}

void BusMonitorWindow::createControls()
{
    resize(760, 480);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    lblProject = make<QLabel>(u"lblProject"_s, this, u"Project:"_s);
    bar->addWidget(lblProject);
    cbbProject = make<QComboBox>(u"cbbProject"_s, this);
    cbbProject->setMinimumWidth(140);
    cbbProject->setAccessibleName(u"Project"_s);
    lblProject->setBuddy(cbbProject);
    bar->addWidget(cbbProject);
    edFilter = make<QLineEdit>(u"edFilter"_s, this);
    edFilter->setPlaceholderText(u"Filter: naam, groep/adres of functie"_s);
    edFilter->setAccessibleName(u"Filter"_s);
    edFilter->setClearButtonEnabled(true);
    bar->addWidget(edFilter, 1);
    btnPause = make<QPushButton>(u"btnPause"_s, this, u"Pauze"_s);
    btnPause->setCheckable(true);
    bar->addWidget(btnPause);
    btnClear = make<QPushButton>(u"btnClear"_s, this, u"Wis lijst"_s);
    bar->addWidget(btnClear);
    btnCopy = make<QPushButton>(u"btnCopy"_s, this, u"Kopieer"_s);
    bar->addWidget(btnCopy);
    btnSave = make<QPushButton>(u"btnSave"_s, this, u"Opslaan..."_s);
    bar->addWidget(btnSave);
    root->addLayout(bar);

    tvTelegrams = make<QTableView>(u"tvTelegrams"_s, this);
    tvTelegrams->setModel(&m_model);
    tvTelegrams->setAccessibleName(u"Telegrammen"_s);
    tvTelegrams->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvTelegrams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTelegrams->verticalHeader()->hide();
    // Fixed row heights and column widths: sizing them to their contents would read every row.
    tvTelegrams->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is one font line tall plus 4 pixels.
    tvTelegrams->verticalHeader()->setDefaultSectionSize(tvTelegrams->fontMetrics().height() + 4);
    // Column widths are counted in digits. If an '8' is 7 pixels wide, the first column gets 8 × 7
    // = 56 pixels. A 0 leaves that column's width untouched.
    const int digit = tvTelegrams->fontMetrics().horizontalAdvance(u'8');
    const int widths[] = {8, 11, 13, 6, 6, 0, 10};
    for (int column = 0; column < monitor::BusMonitorModel::ColumnCount; ++column) {
        if (widths[column] > 0)
            tvTelegrams->setColumnWidth(column, digit * widths[column]);
    }
    // The name column takes whatever width the fixed columns leave.
    tvTelegrams->horizontalHeader()->setSectionResizeMode(monitor::BusMonitorModel::NameColumn,
                                                          QHeaderView::Stretch);
    root->addWidget(tvTelegrams, 1);
    lblStatus = make<QLabel>(u"lblStatus"_s, this);
    root->addWidget(lblStatus);

    // The filter and the pause and clear buttons act on the model directly. Only copy and save
    // need this window, for the clipboard and the file dialog.
    connect(edFilter, &QLineEdit::textChanged, &m_model, &monitor::BusMonitorModel::setFilterText);
    connect(btnPause, &QPushButton::toggled, &m_model, &monitor::BusMonitorModel::setPaused);
    connect(btnClear, &QPushButton::clicked, &m_model, &monitor::BusMonitorModel::clear);
    connect(btnCopy, &QPushButton::clicked, this, &BusMonitorWindow::copyAsText);
    connect(btnSave, &QPushButton::clicked, this, &BusMonitorWindow::saveClicked);
    // activated fires only on a pick by the user, not on the changes fillProjects makes. Refilling
    // the list therefore never writes the setting.
    connect(cbbProject, &QComboBox::activated, this, &BusMonitorWindow::projectPicked);
}

// The list is refilled on each opening, so it reflects the folders present and the setting as it
// is now. Listening starts before the window shows.
void BusMonitorWindow::showMonitor()
{
    fillProjects();
    refreshLock();
    listen(true);
    show();
    raise();
    activateWindow();
}

void BusMonitorWindow::closeEvent(QCloseEvent *event)
{
    // A closed monitor costs the link nothing.
    listen(false);
    QWidget::closeEvent(event);
}

// The early return stops a second connect, which would add every telegram twice, and a needless
// disconnect. The disconnect with a null slot removes every connection from telegramHandled to the
// model.
void BusMonitorWindow::listen(bool on)
{
    if (on == m_listening)
        return;
    m_listening = on;
    if (on) {
        connect(&m_messages, &TMessages::telegramHandled, &m_model,
                qOverload<const Telegram &>(&monitor::BusMonitorModel::add));
    } else {
        disconnect(&m_messages, &TMessages::telegramHandled, &m_model, nullptr);
    }
}

// Selects the project that MonitorProject::choose returns for LocalDir and the configured name.
// The combo's signals are blocked while it is rebuilt.
void BusMonitorWindow::fillProjects()
{
    const QSignalBlocker blocker(cbbProject);
    const QString chosen = monitor::MonitorProject::choose(
        m_localDir, monitor::MonitorProject::configured(m_messages.settingsPath()));
    QStringList projects = monitor::MonitorProject::projects(m_localDir);
    // A project the settings name but LocalDir lacks still shows, so that the status says why.
    if (!chosen.isEmpty() && !projects.contains(chosen))
        projects.prepend(chosen);
    cbbProject->clear();
    cbbProject->addItems(projects);
    // With no chosen project, indexOf gives -1, which leaves the combo with no current item.
    cbbProject->setCurrentIndex(int(projects.indexOf(chosen)));
    const QString dir = chosen.isEmpty() ? QString() : QDir(m_localDir).filePath(chosen);
    // Names reload when the folder changed, and also when none are loaded, so reopening the window
    // retries a project whose members did not load. An empty chosen project gives an empty folder.
    if (dir != m_names.projectDir() || m_names.count() == 0)
        m_names.setProjectDir(dir);
}

// The combo follows the main window's lock. settingsUnlockedChanged calls this again once the code
// is typed.
void BusMonitorWindow::refreshLock()
{
    cbbProject->setEnabled(m_messages.settingsUnlocked());
    cbbProject->setToolTip(m_messages.settingsUnlocked() ? QString()
                                                         : u"Geef eerst de code in het hoofdvenster"_s);
}

// Stores the project under the monitor section of the main window's settings file. writeSetting
// reports a failed write itself, so the names switch to the new folder either way.
void BusMonitorWindow::projectPicked(int index)
{
    const QString project = cbbProject->itemText(index);
    if (!m_messages.settingsUnlocked()) {
        // Only reachable when the lock came after the list was opened; the setting stays as it was.
        fillProjects();
        return;
    }
    m_messages.writeSetting(kSection, kKey, project);
    m_names.setProjectDir(QDir(m_localDir).filePath(project));
}

// Reports how many telegrams came in and how many the filter leaves shown, for example 120 and 40.
// A marker is added while paused. The line ends with either the names problem or the member count
// and members file, shown with native separators.
void BusMonitorWindow::showStatus()
{
    QString names;
    if (!m_names.problem().isEmpty())
        names = u"Geen namen: %1"_s.arg(m_names.problem());
    else
        names = u"%1 leden in %2"_s.arg(m_names.count()).arg(QDir::toNativeSeparators(m_names.membersFile()));
    lblStatus->setText(u"%1 telegrammen ontvangen, %2 getoond%3.  %4"_s.arg(m_model.received())
                           .arg(m_model.rowCount())
                           .arg(m_model.paused() ? u" (gepauzeerd)"_s : QString())
                           .arg(names));
}

void BusMonitorWindow::saveClicked()
{
    // An empty path means the dialog was cancelled, and nothing is written.
    const QString path = QFileDialog::getSaveFileName(this, u"Busmonitor opslaan"_s, u"BusMonitor.xml"_s,
                                                      u"Data packets (*.xml)"_s);
    if (!path.isEmpty())
        saveTo(path);
}

bool BusMonitorWindow::saveTo(const QString &path)
{
    // The model keeps the shown rows newest first, so copying them in reverse writes the oldest
    // first. A failed save is logged, shown to the user and returns false. Exceptions other than
    // Error pass through.
    const std::deque<monitor::MonitorRow> &shown = m_model.shown();
    try {
        monitor::BusMonitorPacket::save(std::vector<monitor::MonitorRow>(shown.rbegin(), shown.rend()),
                                        m_model.functionTexts(), path);
    } catch (const Error &error) {
        Logger::Send(u"Bus monitor not saved: %1"_s.arg(error.message()));
        m_dialogs.showError(this, error.message());
        return false;
    }
    return true;
}

void BusMonitorWindow::copyAsText()
{
    // Uses the model's own text of the rows the filter shows.
    QGuiApplication::clipboard()->setText(m_model.shownText());
}
