#pragma once
// Message catalogues: the Portuguese texts a screen shows, under their keys.
//
// A catalogue is loaded from "key|text" lines: the key runs to the first "|", the text is the
// rest of the line, kept exactly (a "\n" in the text stands for a line break). Blank lines are
// skipped. A line without "|", an empty key or a key given twice is a fault of the catalogue and
// makes the load throw std::invalid_argument naming the line, so a typo never ships silently.
//
// Every box these functions show goes through DialogHook (error_path.h).

#include <QString>
#include <QStringList>

#include <map>

namespace host {

/// The kind of a message box, which chooses its caption and icon.
enum class MsgType { Warning, Error, Information, Confirmation, Custom };

/// Buttons of a message box (combine with |).
enum MsgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using MsgButtons = unsigned;

/// The answer of a modal box or dialog, numbered as the suite's screens compare them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};
/// ShowMsgAlert answers mrFirstCustom for its first button, mrFirstCustom + 1 for the second, ...
constexpr int mrFirstCustom = 10;

/// "%s" and "%d" replaced by the arguments in order (the suite's Format for catalogue texts);
/// "%%" is a percent sign; placeholders without an argument stay as they are.
QString formatText(const QString& text, const QStringList& args);

class TMessages {
public:
    TMessages() = default;
    /// Loads the "key|text" lines of `lines` (throws std::invalid_argument, see above).
    explicit TMessages(const QString& lines);
    /// Loads a catalogue file or Qt resource (":/..."); a missing file throws std::invalid_argument.
    static TMessages fromFile(const QString& path);

    /// Adds the lines of another text; same rules.
    void load(const QString& lines);

    /// The text of `key`; empty for an unknown key.
    QString Msg(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    /// Msg(key) with its placeholders filled (formatText).
    QString Format(const QString& key, const QStringList& args) const;

    /// Shows the text of `key` in a modal box of that type and buttons; returns the ModalResult
    /// of the button pressed (mrCancel or mrNo when the box is closed otherwise). `help` is the
    /// help context, unused on this platform.
    int ShowMsg(const QString& key, MsgType type, MsgButtons buttons, int help = 0) const;
    /// Shows the text of `key` with one button per entry of `buttonKeys`, each captioned with
    /// that key's text; answers mrFirstCustom + the index of the button pressed, mrCancel when
    /// the box is closed without one.
    int ShowMsgAlert(const QString& key, MsgType type, const QStringList& buttonKeys, int defaultButton = 0) const;
    /// confirmDiscard with the text of `key`, its placeholders filled with `args`.
    bool ConfirmDiscard(const QString& key, const QStringList& args = {}) const;

private:
    std::map<QString, QString> texts_;
};

/// Asks `question` before deleting or discarding data: "Sim" and "Não", "Não" being the default
/// button and the answer to Escape, so that Enter never deletes by accident. The question names
/// what goes ("Confirma a exclusão da encomenda 0000000002/00?"). True only for "Sim".
bool confirmDiscard(const QString& question);

/// The host library's own catalogue (texts of its dialogs, controls and errors).
const TMessages& hostMessages();

}  // namespace host
