#pragma once

#include "command_line.h"
#include "entries_folder.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class JoystickButtons;
class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProcess;
class QPushButton;
class SwitchKeyCatch;

// The adult's window: a child's name and settings, tried in the game and
// saved as the child's own menu entry; the entries made here, opened,
// replaced or deleted. Every setting is an option of the command line and
// is read by ReadCommandLine, so the window takes nothing the command line
// refuses. Texts are Italian, like the game's.
class SetupWindow final : public QWidget
{
    Q_OBJECT

public:
    // `folder` is the desktop's applications folder, `entryProgram` the game
    // as an entry's Exec names it, `trialProgram` the game's binary that
    // "Prova" runs; `start` fills the window.
    SetupWindow(const QString &folder, const QString &entryProgram, const QString &trialProgram,
                const CommandLine &start, QWidget *parent = nullptr);
    ~SetupWindow() override;

    // The window's settings as command-line arguments, after the program's
    // name, and as ReadCommandLine reads them (a refusal if it refuses).
    QStringList Arguments() const;
    CommandLine Settings() const;
    void Fill(const CommandLine &line);

    // What "Salva", "Apri" and "Elimina" do, for the entry in `fileName`.
    bool Save();
    bool Open(const QString &fileName);
    bool Delete(const QString &fileName);

    // The last word the window said.
    QString Status() const;
    // Asks the adult a yes-or-no question; a message box unless a test
    // answers.
    std::function<bool(const QString &question)> ask;

Q_SIGNALS:
    void trialFinished();

private:
    struct Timing
    {
        SwitchTiming timing;
        QWidget *row;
        QAbstractSpinBox *field;
    };
    void makeFields();
    void makeTimings(class QFormLayout *form);
    void makeKeys(class QFormLayout *form);
    void makeButtons(class QVBoxLayout *layout);
    void showWay();
    void settingsChanged();
    void say(const QString &text);
    void keyCaught(int which, int key);
    void buttonCaught(int which, int button);
    void takeButtonOff(int which);
    bool takeButtons(const std::optional<std::array<int, 2>> &buttons);
    void refreshEntries();
    void tryGame();
    QString selectedEntry() const;

    EntriesFolder m_folder;
    QString m_entryProgram;
    QString m_trialProgram;
    QWidget *m_content = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_way = nullptr;
    std::vector<Timing> m_timings;
    std::array<int, 2> m_keys{};
    std::array<QPushButton *, 2> m_keyButtons{};
    std::array<QLabel *, 2> m_keyNames{};
    std::array<SwitchKeyCatch *, 2> m_catches{};
    // Each switch's joystick button, as --switch-buttons gives them; none
    // for each joystick's own.
    std::optional<std::array<int, 2>> m_buttons;
    std::array<QLabel *, 2> m_buttonNames{};
    std::array<QPushButton *, 2> m_takeOffButtons{};
    JoystickButtons *m_joysticks = nullptr;
    QWidget *m_keysRow = nullptr;
    QCheckBox *m_voice = nullptr;
    QCheckBox *m_fullScreen = nullptr;
    QCheckBox *m_lock = nullptr;
    QLineEdit *m_commandLine = nullptr;
    QListWidget *m_entries = nullptr;
    QLabel *m_status = nullptr;
    QProcess *m_trial = nullptr;
};
