#pragma once
// mdiLM: the frame that stays on the screen for the whole run. Its Load is
// the start-up sequence proper; its activation shows the main menu and does
// the once-per-run actions; closing it runs the shut-down.

#include "platform/forms.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>

class QMdiArea;

namespace shell {
// The running version as major and revision; a stored version text
// ("5.012") is newer when its numbers are larger, compared as numbers.
bool IsNewerVersion(const QString& stored, int major, int revision);
QString RunningVersionText(int major, int revision);
// How many workstations the server program serves now (this one included).
int ConnectedWorkstations();
// The same count, or nothing when the server cannot be reached to be asked
// (a host with a network counts as shared then).
std::optional<int> CountConnectedWorkstations();
} // namespace shell

class mdiLM : public QMainWindow, public lm::FormHooks {
    Q_OBJECT
public:
    mdiLM();
    ~mdiLM() override;

    QMdiArea* mdiArea() const { return m_area; }
    // Puts a screen into the frame's area (the main menu is such a child).
    void AddChild(QWidget* form);

    void Form_Activate();
    // The user closed the main menu's window: the frame shows the menu again
    // once the close is over, unless the frame itself is closing.
    void MenuClosed();
    // An action has ended on a No: a window it had opened and shown may have
    // held the keys and gone. The screen kept (the modal one up), or else the
    // frame with the main menu, takes them.
    void KeysBack();
    // One of the one-time upgrade tasks: a routine of the shared form (or of
    // LMBAS) under its name.
    struct UpgradeTask {
        const char* name;
        void (*run)();
    };
    // The one-time upgrade tasks from the stored counter up to 9. `run` does
    // one task (by default its routine); tests watch the tasks go by.
    static void RunUpgradeTasks(const std::function<void(const UpgradeTask&)>& run = {});

    // The frame's unload ends the program; tests that tidy up turn that off.
    static void SetEndsProgram(bool ends);

    bool queryUnload(lm::UnloadMode mode) override;
    void formUnload() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void queueActivation();

    QMdiArea* m_area;
    bool m_activating = false;
    bool m_onceDone = false; // the once-per-run actions of the first activation
    int m_ownRun = 0;        // the run counter as this run's start left it
    bool m_activationQueued = false;
    bool m_closing = false;
    // The window the open modal screens were opened from, when not the frame.
    QPointer<QWidget> m_modalCaller;
};
