/*
 * Lets an adult choose how a child plays, try the game that way and save the choice as a menu
 * entry. Arguments() turns the controls into command-line options and Settings() reads them back
 * through ReadCommandLine, so the game's own parser judges what the window shows, tries or saves.
 * Fill() goes the other way, from settings to controls. Keys and joystick buttons live in m_keys
 * and m_buttons, not in a widget, so code that changes them must call settingsChanged() itself to
 * bring the labels and the shown command line up to date.
 */
#include "setup_window.h"

#include "joystick_buttons.h"
#include "menu_entry.h"
#include "switch_key_catch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Scanning = SwitchSettings::Scanning;

// The property that names the option of the command line a control sets.
const char *const OptionProperty = "option";

const QLocale Italian(QLocale::Italian, QLocale::Italy);

// The ways of play as the window offers them, each with its option.
struct Way
{
    // UTF-8, as the Italian texts hold accents; the option is plain ASCII without its two dashes.
    const char *name;
    const char *option; // empty: mouse and keyboard
    std::optional<Scanning> scanning;
};
// The combo box lists these in order and its index is used straight on this array, so the two must
// stay in step. Mouse and keyboard has to come first: Fill() falls back to index 0 when the
// settings hold no switch play.
const Way Ways[] = {
    {"Mouse e tastiera", "", std::nullopt},
    {"Un sensore: la scelta passa da sola da un numero all'altro", "one-switch", Scanning::Automatic},
    {"Due sensori: il sensore 1 sposta la scelta, il sensore 2 sceglie", "two-switch", Scanning::Step},
    {"Un sensore tenuto premuto: la scelta passa finché è premuto", "hold-to-scan", Scanning::Hold},
};

// Each timing's words, by its option.
QString timingLabel(const QString &option)
{
    if (option == QLatin1String("scan-seconds"))
        return QStringLiteral("Tempo su ogni numero");
    if (option == QLatin1String("first-step-seconds"))
        return QStringLiteral("Tempo sul primo numero");
    if (option == QLatin1String("hold-seconds"))
        return QStringLiteral("Tempo da tenere premuto perché conti");
    if (option == QLatin1String("ignore-repeat-seconds"))
        return QStringLiteral("Pressioni ripetute ignorate per");
    if (option == QLatin1String("scan-loops"))
        return QStringLiteral("Giri senza pressione prima di fermarsi");
    // A timing without words here still gets a label, its option's name.
    return option;
}

QString italianNumber(double value)
{
    // The shortest form that reads back as the same number: 0.5 gives "0,5" and 2 gives "2", with
    // no trailing zeros.
    return Italian.toString(value, 'f', QLocale::FloatingPointShortest);
}

QString rangeWords(const SwitchTiming &timing)
{
    if (timing.whole)
        return QStringLiteral("da %1 a %2 giri; 0: non si ferma mai")
            .arg(italianNumber(timing.min), italianNumber(timing.max));
    return QStringLiteral("da %1 a %2 secondi").arg(italianNumber(timing.min), italianNumber(timing.max));
}

// Seconds in Italian, with the comma, and with the point a keyboard's
// keypad types.
class SecondsBox final : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString &text, int &position) const override
    {
        // The text with the comma is handed back unless it is invalid, so a typed "1.5" turns into
        // "1,5" in the field. One character replaces one, so the cursor position still holds.
        QString comma = withComma(text);
        const QValidator::State state = QDoubleSpinBox::validate(comma, position);
        if (state != QValidator::Invalid)
            text = comma;
        return state;
    }
    double valueFromText(const QString &text) const override { return QDoubleSpinBox::valueFromText(withComma(text)); }

private:
    static QString withComma(QString text) { return text.replace(QLatin1Char('.'), QLatin1Char(',')); }
};

// A decimal as the command line takes it.
QString decimal(double value)
{
    // QString::number pays no heed to the locale: 1,5 in a field leaves here as 1.5, whatever the
    // desktop's language.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// A key's name for the adult: as the keyboard shows it.
QString keyName(int key)
{
    // Key_unknown is how m_keys marks a switch that has no key.
    if (key == Qt::Key_unknown)
        return QStringLiteral("nessuno");
    if (key == Qt::Key_Space)
        return QStringLiteral("Spazio");
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// A switch's joystick button for the adult, counted from 0 as SDL counts
// it and as --switch-buttons takes it; unset, each device's own.
QString buttonName(const std::optional<std::array<int, 2>> &buttons, int which)
{
    // Two different states: with no pair at all each device keeps its usual buttons, while
    // NoButton inside a pair means this switch has no joystick button.
    if (!buttons) {
        return which == 0 ? QStringLiteral("A del gamepad, o pulsante 0 del joystick")
                          : QStringLiteral("B del gamepad, o pulsante 1 del joystick");
    }
    const int button = (*buttons)[std::size_t(which)];
    if (button == SwitchSettings::NoButton)
        return QStringLiteral("Nessun pulsante del joystick");
    return QStringLiteral("Pulsante %1 del joystick").arg(button);
}

// --switch-buttons names switch 1's button first: switch 2 cannot have one
// alone.
const QString SecondButtonAlone =
    QStringLiteral("il sensore 2 ha un pulsante del joystick solo se lo ha anche il sensore 1");

} // namespace

SetupWindow::SetupWindow(const QString &folder, const QString &entryProgram, const QString &trialProgram,
                         const CommandLine &start, QWidget *parent)
    : QWidget(parent)
    , m_folder(folder)
    , m_entryProgram(entryProgram)
    , m_trialProgram(trialProgram)
{
    setWindowTitle(QStringLiteral("Prepara il gioco per un bambino \u2013 Trova la Vilp"));
    // Save() and Delete() go on only if this returns true; closing the box without an answer
    // counts as a no.
    ask = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    // The order matters: Fill() writes into the widgets makeFields() creates, and finishes by
    // showing the rows and the command line that belong to the settings.
    makeFields();
    Fill(start);
    refreshEntries();
    m_name->setFocus();
}

SetupWindow::~SetupWindow()
{
    // A trial still running is ended with the window. Its signals are cut first, so that its end
    // does not call the handlers set in tryGame() on a window being destroyed. The wait gives the
    // process up to two seconds to be gone before its QProcess is deleted.
    if (m_trial && m_trial->state() != QProcess::NotRunning) {
        m_trial->disconnect(this);
        m_trial->kill();
        m_trial->waitForFinished(2000);
    }
}

void SetupWindow::makeFields()
{
    auto *outer = new QVBoxLayout(this);
    // Holds every control, so that tryGame() can disable them all at once. The status label is put
    // in the outer layout, outside this widget, to stay readable and able to take the focus during
    // a trial.
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *layout = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    m_name = new QLineEdit(m_content);
    m_name->setObjectName(QStringLiteral("ChildName"));
    m_name->setAccessibleName(QStringLiteral("Nome del bambino"));
    m_name->setAccessibleDescription(QStringLiteral("Diventa il nome della sua voce nel menu"));
    form->addRow(QStringLiteral("&Nome del bambino:"), m_name);

    m_way = new QComboBox(m_content);
    m_way->setObjectName(QStringLiteral("Way"));
    m_way->setAccessibleName(QStringLiteral("Come gioca"));
    // Filled before the signal is connected: the first item added becomes the current one, and the
    // handler would then work on timing rows and key labels that do not exist yet.
    for (const Way &way : Ways)
        m_way->addItem(QString::fromUtf8(way.name), QString::fromLatin1(way.option));
    form->addRow(QStringLiteral("&Come gioca:"), m_way);
    // showWay() must run first: it enables the timings that fit the new way, and Arguments(),
    // called from settingsChanged(), leaves out the disabled ones.
    connect(m_way, &QComboBox::currentIndexChanged, this, [this] {
        showWay();
        settingsChanged();
    });

    makeTimings(form);
    makeKeys(form);

    const auto checkBox = [this, form](const QString &text, const char *option) {
        auto *box = new QCheckBox(text, m_content);
        // The "&" marks the shortcut letter and is taken out, so that a screen reader gets the
        // plain words.
        box->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        box->setProperty(OptionProperty, QString::fromLatin1(option));
        form->addRow(box);
        connect(box, &QCheckBox::toggled, this, &SetupWindow::settingsChanged);
        return box;
    };
    // The one box whose option says the opposite: ticked adds nothing to the command line,
    // unticked adds --no-voice.
    m_voice = checkBox(QStringLiteral("&Voce del gioco"), "no-voice");
    m_fullScreen = checkBox(QStringLiteral("&Schermo intero"), "fullscreen");
    m_lock = checkBox(QStringLiteral("&Blocco bambino: si esce solo tenendo premuti Ctrl+Maiusc+Q per 2 secondi"),
                      "child-lock");
    m_lock->setAccessibleDescription(QStringLiteral("Esc, F11, Ctrl+Q e il pulsante di chiusura non chiudono il "
                                                    "gioco e non lasciano lo schermo intero"));

    m_commandLine = new QLineEdit(m_content);
    m_commandLine->setObjectName(QStringLiteral("CommandLine"));
    // Read-only rather than disabled, so that the text can still be focused, selected and copied.
    m_commandLine->setReadOnly(true);
    m_commandLine->setAccessibleName(QStringLiteral("Riga di comando, da copiare"));
    form->addRow(QStringLiteral("&Riga di comando:"), m_commandLine);

    makeButtons(layout);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    m_status->setAccessibleName(QStringLiteral("Messaggio"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must come after the interaction flags, which set a focus policy of their own that leaves the
    // label out of the Tab order.
    m_status->setFocusPolicy(Qt::StrongFocus);
    outer->addWidget(m_status);
}

void SetupWindow::makeTimings(QFormLayout *form)
{
    auto *box = new QGroupBox(QStringLiteral("Tempi"), m_content);
    auto *timings = new QFormLayout(box);
    // The rows come from SwitchTimings(), and so do their ranges, steps and defaults: a timing
    // added there gets its field here with no other change, apart from its words in timingLabel().
    for (const SwitchTiming &timing : SwitchTimings()) {
        QAbstractSpinBox *field = nullptr;
        const QString label = timingLabel(timing.option);
        if (timing.whole) {
            auto *spin = new QSpinBox(box);
            spin->setRange(int(timing.min), int(timing.max));
            spin->setSingleStep(int(timing.step));
            // Dereferenced without a test, so a whole-number timing needs a default in
            // SwitchSettings. The value is set before the signal is connected, because
            // settingsChanged() uses the key labels, which makeKeys() creates later.
            spin->setValue(int(*timing.valueIn(SwitchSettings{})));
            connect(spin, &QSpinBox::valueChanged, this, &SetupWindow::settingsChanged);
            field = spin;
        } else {
            auto *spin = new SecondsBox(box);
            spin->setLocale(Italian);
            spin->setDecimals(2);
            spin->setSingleStep(timing.step);
            spin->setSuffix(QStringLiteral(" s"));
            const std::optional<double> byDefault = timing.valueIn(SwitchSettings{});
            // A timing unset by default (the first number's, twice the
            // step) shows so one step below its range.
            spin->setRange(byDefault ? timing.min : timing.min - timing.step, timing.max);
            // Qt shows this text in place of the number when the box is at its minimum, and
            // Arguments() takes that same position as unset. With a lowest value of 1 and a step
            // of 0.5, the box would start at 0.5, and 0.5 would mean "no option". The range in
            // words beside it still starts from 1.
            if (!byDefault)
                spin->setSpecialValueText(QStringLiteral("il doppio del tempo su ogni numero"));
            spin->setValue(byDefault.value_or(spin->minimum()));
            connect(spin, &QDoubleSpinBox::valueChanged, this, &SetupWindow::settingsChanged);
            field = spin;
        }
        // The option serves as the object name too, so a field can be found by the option it sets.
        field->setObjectName(timing.option);
        field->setProperty(OptionProperty, timing.option);
        field->setAccessibleName(label);
        field->setAccessibleDescription(rangeWords(timing));
        auto *row = new QWidget(box);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(field);
        rowLayout->addWidget(new QLabel(rangeWords(timing), row));
        auto *name = new QLabel(label + QLatin1Char(':'), box);
        // The form's row is the container made above, not the field, so the label has to be tied
        // to the field by hand.
        name->setBuddy(field);
        timings->addRow(name, row);
        // Kept for later: showWay() hides the row and disables the field, Fill() sets the field,
        // and Arguments() reads it.
        m_timings.push_back({timing, row, field});
    }
    form->addRow(box);
}

void SetupWindow::makeKeys(QFormLayout *form)
{
    // No named buttons: a catch hears every button of every device. Started
    // by the first catch, not here, so that SDL costs the window's start
    // nothing.
    m_joysticks = new JoystickButtons(std::nullopt, this);
    m_keysRow = new QGroupBox(QStringLiteral("Tasti dei sensori"), m_content);
    auto *keys = new QFormLayout(m_keysRow);
    // `which` is 0 or 1 and indexes m_keys, m_buttons and the widget arrays; the adult sees it as
    // sensor 1 or 2. The lambdas below capture it by value, as the loop variable is gone by the
    // time they run.
    for (int which = 0; which < 2; ++which) {
        const QString prompt = QStringLiteral("Premi il sensore %1").arg(which + 1);
        auto *button = new QPushButton(m_keysRow);
        button->setObjectName(QStringLiteral("CatchSwitch%1").arg(which + 1));
        button->setProperty(OptionProperty, QStringLiteral("switch-keys,switch-buttons"));
        button->setAccessibleName(prompt);
        auto *name = new QLabel(m_keysRow);
        name->setObjectName(QStringLiteral("SwitchKey%1").arg(which + 1));
        // This local hides the function buttonName() until the end of the loop's body. The label
        // stays empty here; settingsChanged() writes its text.
        auto *buttonName = new QLabel(m_keysRow);
        buttonName->setObjectName(QStringLiteral("SwitchButton%1").arg(which + 1));
        // Made here, after its switch's catch, so that Tab reaches it next;
        // shown only while the switch has a button of its own.
        auto *takeOff = new QPushButton(QStringLiteral("Togli il pulsante"), m_keysRow);
        takeOff->setObjectName(QStringLiteral("TakeOffButton%1").arg(which + 1));
        takeOff->setProperty(OptionProperty, QStringLiteral("switch-buttons"));
        takeOff->setAccessibleName(QStringLiteral("Togli il pulsante del joystick del sensore %1").arg(which + 1));
        connect(takeOff, &QPushButton::clicked, this, [this, which] { takeButtonOff(which); });
        // Both catches share one JoystickButtons, so the devices are opened once for the two
        // switches.
        auto *catcher = new SwitchKeyCatch(button, prompt, m_joysticks, this);
        connect(catcher, &SwitchKeyCatch::caught, this, [this, which](int key) { keyCaught(which, key); });
        connect(catcher, &SwitchKeyCatch::caughtButton, this,
                [this, which](int pressed) { buttonCaught(which, pressed); });
        connect(catcher, &SwitchKeyCatch::refused, this, &SetupWindow::say);
        // Only the start of a catch is announced. Its end is left to keyCaught(), buttonCaught()
        // or the refusal, whose message this one would otherwise overwrite. Whether joysticks can
        // be heard is asked anew each time, since they are started by the first catch.
        connect(catcher, &SwitchKeyCatch::catchingChanged, this, [this, which, catcher](bool catching) {
            if (!catching)
                return;
            say(catcher->HearsJoysticks()
                    ? QStringLiteral("Premi ora il sensore %1: il tasto che manda, o un pulsante del joystick.")
                          .arg(which + 1)
                    : QStringLiteral("Premi ora il sensore %1, o il tasto che manda (i joystick non si leggono).")
                          .arg(which + 1));
        });
        auto *row = new QWidget(m_keysRow);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(button);
        rowLayout->addWidget(name, 1);
        rowLayout->addWidget(buttonName, 1);
        rowLayout->addWidget(takeOff);
        keys->addRow(QStringLiteral("Sensore %1:").arg(which + 1), row);
        m_keyButtons[std::size_t(which)] = button;
        m_keyNames[std::size_t(which)] = name;
        m_buttonNames[std::size_t(which)] = buttonName;
        m_takeOffButtons[std::size_t(which)] = takeOff;
        m_catches[std::size_t(which)] = catcher;
    }
    form->addRow(m_keysRow);
}

void SetupWindow::makeButtons(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    const auto button = [this, row](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, m_content);
        b->setObjectName(name);
        b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        row->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("&Prova"), QStringLiteral("Try")), &QPushButton::clicked, this,
            &SetupWindow::tryGame);
    connect(button(QStringLiteral("S&alva"), QStringLiteral("Save")), &QPushButton::clicked, this,
            &SetupWindow::Save);
    layout->addLayout(row);

    // A title over the list, not a group box: Fusion draws a group box's
    // frame from a picture, and the first picture read loads Qt's image
    // plugins, 2 ms of the window's first frame.
    auto *title = new QLabel(QStringLiteral("Voci &già fatte:"), m_content);
    layout->addWidget(title);
    m_entries = new QListWidget(m_content);
    m_entries->setObjectName(QStringLiteral("Entries"));
    m_entries->setAccessibleName(QStringLiteral("Voci già fatte"));
    m_entries->setMinimumHeight(80);
    title->setBuddy(m_entries);
    layout->addWidget(m_entries);
    auto *entryButtons = new QHBoxLayout;
    auto *open = new QPushButton(QStringLiteral("Apr&i"), m_content);
    open->setObjectName(QStringLiteral("Open"));
    open->setAccessibleName(QStringLiteral("Apri la voce scelta"));
    auto *remove = new QPushButton(QStringLiteral("&Elimina"), m_content);
    remove->setObjectName(QStringLiteral("Delete"));
    remove->setAccessibleName(QStringLiteral("Elimina la voce scelta"));
    entryButtons->addWidget(open);
    entryButtons->addWidget(remove);
    entryButtons->addStretch();
    layout->addLayout(entryButtons);
    connect(open, &QPushButton::clicked, this, [this] { Open(selectedEntry()); });
    // Activating an entry in the list, as with Enter, does the same as the button.
    connect(m_entries, &QListWidget::itemActivated, this, [this] { Open(selectedEntry()); });
    connect(remove, &QPushButton::clicked, this, [this] { Delete(selectedEntry()); });
}

QString SetupWindow::selectedEntry() const
{
    const QListWidgetItem *item = m_entries->currentItem();
    // The file name is kept in the item's data because its text is the child's name, with a note
    // added if the entry does not read. With no current item the empty string makes Open() and
    // Delete() ask for a choice.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void SetupWindow::showWay()
{
    // The index is -1 when the box has no current item; that counts as the first way.
    const std::optional<Scanning> scanning = Ways[std::max(0, m_way->currentIndex())].scanning;
    for (const Timing &timing : m_timings) {
        // With mouse and keyboard there is no scanning, so no timing fits and the whole set of
        // rows goes.
        const bool fits = scanning && std::find(timing.timing.fits.begin(), timing.timing.fits.end(), *scanning)
                                          != timing.timing.fits.end();
        timing.row->setVisible(fits);
        // This flag, not visibility, tells Arguments() which timings to write. Visibility would
        // not do: before the window is first shown none of its widgets count as visible, yet the
        // constructor already needs the command line.
        timing.field->setEnabled(fits);
        // The label beside the row goes with it.
        if (auto *form = qobject_cast<QFormLayout *>(timing.row->parentWidget()->layout())) {
            if (QWidget *label = form->labelForField(timing.row))
                label->setVisible(fits);
        }
    }
    // Either switch plays in every way; two switches take both.
    m_keysRow->setVisible(scanning.has_value());
    for (QPushButton *button : m_keyButtons)
        button->setEnabled(scanning.has_value());
}

// Builds the options without the program's name. With the voice off and one switch chosen, the
// list is --no-voice, --one-switch, then an option and a value for each timing that fits and is
// set, then --switch-keys with its keys, and --switch-buttons if buttons were chosen.
QStringList SetupWindow::Arguments() const
{
    QStringList arguments;
    if (!m_voice->isChecked())
        arguments << QStringLiteral("--no-voice");
    if (m_fullScreen->isChecked())
        arguments << QStringLiteral("--fullscreen");
    if (m_lock->isChecked())
        arguments << QStringLiteral("--child-lock");
    const Way &way = Ways[std::max(0, m_way->currentIndex())];
    // Timings, keys and buttons belong to switch play. They keep their values in the window, but
    // with mouse and keyboard they stay out of the command line.
    if (!way.scanning)
        return arguments;
    arguments << QStringLiteral("--") + QLatin1String(way.option);
    for (const Timing &timing : m_timings) {
        if (!timing.field->isEnabled())
            continue;
        QString value;
        if (const auto *whole = qobject_cast<const QSpinBox *>(timing.field)) {
            value = QString::number(whole->value());
        } else {
            // The cast relies on makeTimings() creating nothing but QSpinBox and SecondsBox
            // fields; a third kind would need a branch of its own here.
            const auto *seconds = static_cast<const QDoubleSpinBox *>(timing.field);
            // The exact comparison of doubles holds because the box clamps to its minimum and
            // gives back that very number. A field without the special text is written even at its
            // minimum, where the number is a real choice.
            if (!seconds->specialValueText().isEmpty() && seconds->value() == seconds->minimum())
                continue; // at its default, unset
            value = decimal(seconds->value());
        }
        arguments << QStringLiteral("--") + timing.timing.option << value;
    }
    // Portable names do not change with the desktop's language, so an entry saved under one reads
    // under another. keyName() uses the native form, which is for the eye alone. The first key is
    // written without a test; the second may be missing.
    QStringList keys{QKeySequence(m_keys[0]).toString(QKeySequence::PortableText)};
    if (m_keys[1] != Qt::Key_unknown)
        keys << QKeySequence(m_keys[1]).toString(QKeySequence::PortableText);
    arguments << QStringLiteral("--switch-keys") << keys.join(QLatin1Char(','));
    // With no pair chosen the option is left out, and the devices' usual buttons apply.
    if (m_buttons) {
        // Switch 2's alone is written all the same, so that the command line
        // refuses it.
        QString buttons = QString::number((*m_buttons)[0]);
        if ((*m_buttons)[1] != SwitchSettings::NoButton)
            buttons += QLatin1Char(',') + QString::number((*m_buttons)[1]);
        arguments << QStringLiteral("--switch-buttons") << buttons;
    }
    return arguments;
}

CommandLine SetupWindow::Settings() const
{
    // The parser expects the program's name first, as in a real argument list. Settings that do
    // not go together come back as Action::Refuse, with the reason in `text`.
    return ReadCommandLine(QStringList{QLatin1String(CommandLine::ProgramName)} + Arguments());
}

void SetupWindow::Fill(const CommandLine &line)
{
    // The combo box and the timings are kept silent while they are filled, so that their handlers
    // do not run on a mix of old and new settings. showWay() and settingsChanged() are called by
    // hand at the end instead.
    const QSignalBlocker blockWay(m_way);
    m_voice->setChecked(line.voiceOn);
    m_fullScreen->setChecked(line.fullScreen);
    m_lock->setChecked(line.childLock);
    int index = 0;
    for (std::size_t i = 0; i < std::size(Ways); ++i) {
        // An empty `scanning` equals no value, so the mouse and keyboard way is not matched here
        // but reached through the 0 that index starts from.
        if (line.switchPlay && Ways[i].scanning == line.switchPlay->scanning)
            index = int(i);
    }
    m_way->setCurrentIndex(index);
    // Settings without switch play put the timings, keys and buttons back to their defaults, so
    // nothing is left over from an entry opened before.
    const SwitchSettings settings = line.switchPlay.value_or(SwitchSettings{});
    for (const Timing &timing : m_timings) {
        const QSignalBlocker block(timing.field);
        const std::optional<double> value = timing.timing.valueIn(settings);
        if (auto *whole = qobject_cast<QSpinBox *>(timing.field)) {
            whole->setValue(int(value.value_or(whole->minimum())));
        } else {
            auto *seconds = static_cast<QDoubleSpinBox *>(timing.field);
            // An unset timing goes to the minimum, the position that shows the special text and
            // that Arguments() reads as unset.
            seconds->setValue(value.value_or(seconds->minimum()));
        }
    }
    m_keys = settings.keys;
    m_buttons = settings.buttons;
    showWay();
    settingsChanged();
}

// Tries the new key in place: it goes into m_keys, Settings() judges the whole set, and a refusal
// puts the old pair back. The parser is thus the one judge of which keys may be switches.
void SetupWindow::keyCaught(int which, int key)
{
    std::array<int, 2> keys = m_keys;
    keys[std::size_t(which)] = SwitchSettings::SwitchKey(key);
    // The rules are --switch-keys' own.
    const std::array<int, 2> before = m_keys;
    m_keys = keys;
    const CommandLine read = Settings();
    if (read.action != CommandLine::Action::Setup && read.action != CommandLine::Action::Play) {
        m_keys = before;
        // m_keys is the old pair again by now, so the message takes the refused key from the local
        // copy. If switch 1 has Space and Space is caught for switch 2, the two are equal and the
        // text says the key is taken.
        say(keys[0] == keys[1] ? QStringLiteral("%1 è già il tasto dell'altro sensore: scegline un altro.")
                                     .arg(keyName(keys[0]))
                               : QStringLiteral("Questo tasto non può essere un sensore (%1).").arg(read.text));
        return;
    }
    settingsChanged();
    // Said after settingsChanged(), so that this is the message left in the status label.
    say(QStringLiteral("Sensore %1: %2.").arg(which + 1).arg(keyName(m_keys[std::size_t(which)])));
}

void SetupWindow::buttonCaught(int which, int button)
{
    // Starting from no choice, both places begin as NoButton. Catching button 3 for switch 1 gives
    // 3 and NoButton: from then on the usual buttons no longer apply, and switch 2 has none until
    // one is caught for it.
    std::array<int, 2> buttons = m_buttons.value_or(std::array{SwitchSettings::NoButton, SwitchSettings::NoButton});
    buttons[std::size_t(which)] = button;
    // Checked here, ahead of the parser, to give the adult the order to follow; m_buttons has not
    // been touched yet.
    if (buttons[0] == SwitchSettings::NoButton) {
        say(QStringLiteral("Prima il sensore 1: %1. Non è cambiato nulla.").arg(SecondButtonAlone));
        return;
    }
    if (!takeButtons(buttons)) {
        // Not the same twice, or past what --switch-buttons counts (a
        // joystick may have more).
        if (buttons[0] == buttons[1])
            say(QStringLiteral("Il pulsante %1 del joystick è già dell'altro sensore: scegline un altro.").arg(button));
        else
            say(QStringLiteral("Il pulsante %1 del joystick non può essere un sensore: valgono i pulsanti da 0 a %2.")
                    .arg(button)
                    .arg(SwitchSettings::MaxButton));
        return;
    }
    say(QStringLiteral("Sensore %1: %2.").arg(which + 1).arg(buttonName(m_buttons, which)));
}

void SetupWindow::takeButtonOff(int which)
{
    if (!m_buttons)
        return;
    // From buttons 3 and 5, taking off switch 2's leaves 3 and NoButton. Taking off switch 1's is
    // refused, as it would leave switch 2 alone. From 3 and NoButton, taking off switch 1's
    // empties the pair.
    std::array<int, 2> buttons = *m_buttons;
    buttons[std::size_t(which)] = SwitchSettings::NoButton;
    if (buttons[0] == SwitchSettings::NoButton && buttons[1] != SwitchSettings::NoButton) {
        say(QStringLiteral("Togli prima il pulsante del sensore 2: %1.").arg(SecondButtonAlone));
        return;
    }
    // Its button goes with it: the focus stays on the switch's row.
    m_keyButtons[std::size_t(which)]->setFocus();
    // The first place is enough to look at: a pair with just the second one set has returned
    // above. An empty pair is stored as no pair, which brings back the devices' usual buttons
    // instead of leaving both switches without any.
    const bool none = buttons[0] == SwitchSettings::NoButton;
    takeButtons(none ? std::nullopt : std::optional(buttons));
    say(none ? QStringLiteral("Tolti i pulsanti del joystick: valgono quelli di sempre, A e B del gamepad, o i "
                              "pulsanti 0 e 1 del joystick.")
             : QStringLiteral("Tolto il pulsante del joystick del sensore %1.").arg(which + 1));
}

// The rules are --switch-buttons' own: the buttons are taken if the command
// line takes them, else left as they were.
bool SetupWindow::takeButtons(const std::optional<std::array<int, 2>> &buttons)
{
    const std::optional<std::array<int, 2>> before = m_buttons;
    m_buttons = buttons;
    const CommandLine read = Settings();
    if (read.action != CommandLine::Action::Setup && read.action != CommandLine::Action::Play) {
        m_buttons = before;
        return false;
    }
    settingsChanged();
    return true;
}

// Brings what the window shows into line with the controls, m_keys and m_buttons. The labels are
// written before the settings are judged, so they show the current choice even when the command
// line refuses it.
void SetupWindow::settingsChanged()
{
    for (std::size_t i = 0; i < 2; ++i) {
        const QString button = buttonName(m_buttons, int(i));
        m_keyNames[i]->setText(keyName(m_keys[i]));
        m_buttonNames[i]->setText(button);
        m_keyButtons[i]->setAccessibleDescription(QStringLiteral("Ora: %1; %2").arg(keyName(m_keys[i]), button));
        m_takeOffButtons[i]->setVisible(m_buttons && (*m_buttons)[i] != SwitchSettings::NoButton);
        m_takeOffButtons[i]->setAccessibleDescription(QStringLiteral("Ora: %1").arg(button));
    }
    const CommandLine read = Settings();
    if (read.action == CommandLine::Action::Refuse) {
        // Emptied, so that a line from earlier settings is not copied as if it belonged to these.
        m_commandLine->setText(QString());
        say(QStringLiteral("Queste impostazioni non vanno: %1.").arg(read.text));
        return;
    }
    // Written from the settings as the parser understood them, not from Arguments(), and quoted
    // for a menu entry's Exec line. It names m_entryProgram, the program the saved entry will
    // start; a trial starts m_trialProgram.
    m_commandLine->setText(DesktopExecLine(QStringList{m_entryProgram} + WriteCommandLine(read)));
}

void SetupWindow::say(const QString &text)
{
    m_status->setText(text);
}

QString SetupWindow::Status() const
{
    return m_status->text();
}

void SetupWindow::refreshEntries()
{
    // This deletes the items and with them the current choice, so after a save or a deletion no
    // entry counts as selected until the adult picks one.
    m_entries->clear();
    for (const EntriesFolder::Entry &entry : m_folder.ChildEntries()) {
        // An entry whose command line does not read is listed all the same, with a note: Open()
        // will refuse it, but it can still be seen and deleted.
        const bool reads = entry.read.line.action == CommandLine::Action::Play;
        // Giving the list as parent adds the item to it and makes the list its owner.
        auto *item = new QListWidgetItem(
            reads ? entry.read.childName : QStringLiteral("%1 (non si legge)").arg(entry.read.childName), m_entries);
        item->setData(Qt::UserRole, entry.fileName);
        item->setToolTip(entry.fileName);
    }
}

// Each check comes before the first write: the name, the settings, then what is already in the
// folder. A return before Write() therefore leaves the folder as it was, and false tells the
// caller that nothing was saved.
bool SetupWindow::Save()
{
    const QString name = m_name->text().trimmed();
    if (const QString problem = MenuEntryNameProblem(name); !problem.isEmpty()) {
        say(problem + QStringLiteral(" Non è stato scritto nulla."));
        return false;
    }
    const CommandLine settings = Settings();
    if (settings.action == CommandLine::Action::Refuse) {
        say(QStringLiteral("Queste impostazioni non vanno: %1. Non è stato scritto nulla.").arg(settings.text));
        return false;
    }
    const QString fileName = MenuEntryFileName(name);
    if (const std::optional<ReadMenuEntry> there = m_folder.Read(fileName)) {
        // A file of that name without the mark of this window belongs to something else and is not
        // offered for replacement.
        if (!there->child) {
            say(QStringLiteral("Nella cartella %1 c'è già un file %2 che non è stato fatto qui: non lo tocco. "
                               "Scegli un altro nome.")
                    .arg(m_folder.Path(), fileName));
            return false;
        }
        // Different names can lead to the same file name, so the question tells the same child's
        // entry from another child's that would be lost.
        const QString question =
            there->childName == name
                ? QStringLiteral("C'è già la voce di «%1». Sostituirla con queste impostazioni?").arg(name)
                : QStringLiteral("«%1» dà lo stesso nome di file (%2) della voce di «%3». Sostituire la voce di "
                                 "«%3»?")
                      .arg(name, fileName, there->childName);
        if (!ask(question)) {
            say(QStringLiteral("Non è cambiato nulla."));
            return false;
        }
    }
    if (const QString error = m_folder.Write(fileName, MenuEntryText({name, settings}, m_entryProgram));
        !error.isEmpty()) {
        say(error);
        return false;
    }
    refreshEntries();
    // A single arg() call puts in all three texts in one pass, so a "%3" inside a child's name is
    // not taken for a place to fill.
    say(QStringLiteral("Salvata la voce «%1%2» (%3): è nel menu dei programmi.")
            .arg(MenuEntry::NamePrefix, name, fileName));
    return true;
}

bool SetupWindow::Open(const QString &fileName)
{
    if (fileName.isEmpty()) {
        say(QStringLiteral("Scegli prima una voce dall'elenco."));
        return false;
    }
    const std::optional<ReadMenuEntry> read = m_folder.Read(fileName);
    if (!read) {
        say(QStringLiteral("La voce %1 non c'è più.").arg(fileName));
        // The list still showed a file that can no longer be read, so it is read again.
        refreshEntries();
        return false;
    }
    if (read->line.action != CommandLine::Action::Play) {
        // Changed by hand: shown as it is, never rewritten behind the adult's back.
        say(QStringLiteral("La voce di «%1» (%2) è stata cambiata a mano e non si legge: %3. La lascio com'è.")
                .arg(read->childName, fileName, read->line.text));
        return false;
    }
    m_name->setText(read->childName);
    Fill(read->line);
    // Checks that the window can hold the entry's values by reading the controls back after
    // Fill(). The action is copied over so that the settings alone decide. A time of 1.234 seconds
    // is held by its two-decimal field as 1.23, so the two differ and the adult is told before
    // saving.
    CommandLine shown = Settings();
    shown.action = read->line.action;
    if (!(shown == read->line)) {
        say(QStringLiteral("La voce di «%1» ha valori che la finestra mostra arrotondati: salvandola cambierebbero.")
                .arg(read->childName));
        // Still a success: the entry is open in the window, and its file has not changed.
        return true;
    }
    say(QStringLiteral("Aperta la voce di «%1».").arg(read->childName));
    return true;
}

bool SetupWindow::Delete(const QString &fileName)
{
    if (fileName.isEmpty()) {
        say(QStringLiteral("Scegli prima una voce dall'elenco."));
        return false;
    }
    const std::optional<ReadMenuEntry> read = m_folder.Read(fileName);
    // An entry that can no longer be read is named by its file in the question, and the removal is
    // still tried; if that fails, Remove()'s own message is shown.
    const QString name = read ? read->childName : fileName;
    if (!ask(QStringLiteral("Eliminare la voce di «%1» dal menu?").arg(name))) {
        say(QStringLiteral("Non è cambiato nulla."));
        return false;
    }
    if (const QString error = m_folder.Remove(fileName); !error.isEmpty()) {
        say(error);
        return false;
    }
    refreshEntries();
    say(QStringLiteral("Eliminata la voce di «%1».").arg(name));
    return true;
}

void SetupWindow::tryGame()
{
    const CommandLine settings = Settings();
    if (settings.action == CommandLine::Action::Refuse) {
        say(QStringLiteral("Queste impostazioni non vanno: %1.").arg(settings.text));
        return;
    }
    // Made at the first trial and used again for the later ones, so the handlers are connected
    // once. Connecting them at each trial would run them several times when the game closes.
    if (!m_trial) {
        m_trial = new QProcess(this);
        // The game's output goes straight to this program's own output and error streams, so
        // nothing has to read it here.
        m_trial->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(m_trial, &QProcess::finished, this, [this] {
            m_content->setEnabled(true);
            say(QStringLiteral("Il gioco è stato chiuso: puoi cambiare le impostazioni o salvarle."));
            Q_EMIT trialFinished();
        });
        connect(m_trial, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // QProcess sends no finished() for a program that did not start, so that case gives
            // the window back here. A crash is followed by finished(), and handling it here too
            // would announce the end of the trial twice.
            if (error != QProcess::FailedToStart)
                return;
            m_content->setEnabled(true);
            say(QStringLiteral("Il gioco non parte: %1.").arg(m_trial->errorString()));
            Q_EMIT trialFinished();
        });
    }
    // The settings were read before this on purpose: a field inside a disabled parent reports
    // itself disabled, and Arguments() would drop its timing. With the controls off, the button
    // cannot start a second game while one is open.
    m_content->setEnabled(false);
    say(QStringLiteral("Il gioco è aperto con queste impostazioni: chiudilo per tornare qui."));
    // The button just pressed is now disabled and cannot keep the focus; the message takes it, so
    // that keyboard and screen reader users land on the text that says what to do.
    m_status->setFocus();
    // Started last, because a failure can be reported from within start(): its handler enables the
    // controls again, and disabling them afterwards would leave the window locked with no game
    // running.
    m_trial->start(m_trialProgram, WriteCommandLine(settings));
}
