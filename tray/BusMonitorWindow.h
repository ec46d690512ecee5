#pragma once

#include "monitor/BusMonitorModel.h"
#include "monitor/MemberNames.h"

#include <QStringList>
#include <QWidget>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TMessages;

// The "Busmonitor" window: every telegram the main window handled while it is open, newest on
// top, with the name of its member in the chosen project and the text of its function. The main
// window passes each telegram on only after handling it, and the list shows new rows in batches,
// so the window never holds up the link. Picking the project writes the "Project" key of the
// "Busmonitor" section of NXMessages.ini, and only once the access code was typed.
class BusMonitorWindow : public QWidget
{
    Q_OBJECT
public:
    // functionTexts: the display text of each function code; localDir: where the projects are.
    BusMonitorWindow(TMessages &messages, QStringList functionTexts, QString localDir, Dialogs &dialogs,
                     QWidget *parent = nullptr);
    ~BusMonitorWindow() override;

    // Opens the window (or brings it to the front) and starts listing telegrams.
    void showMonitor();
    // Writes the shown rows, oldest first, as a bus monitor data packet; false after telling the user why
    // not.
    bool saveTo(const QString &path);
    // Puts the shown rows on the clipboard as text, newest first.
    void copyAsText();

    monitor::BusMonitorModel &model() { return m_model; }
    const monitor::MemberNames &names() const { return m_names; }

    QLabel *lblProject;
    QComboBox *cbbProject;
    QLineEdit *edFilter;
    QPushButton *btnPause;
    QPushButton *btnClear;
    QPushButton *btnSave;
    QPushButton *btnCopy;
    QTableView *tvTelegrams;
    QLabel *lblStatus;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void fillProjects();
    void projectPicked(int index);
    void refreshLock();
    void showStatus();
    void saveClicked();
    void listen(bool on);

    TMessages &m_messages;
    QString m_localDir;
    Dialogs &m_dialogs;
    monitor::MemberNames m_names;
    monitor::BusMonitorModel m_model;
    bool m_listening = false;
};
