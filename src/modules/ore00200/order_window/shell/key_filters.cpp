#include "key_filters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace ore00200 {

namespace {

class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* edit, std::function<bool(QChar)> accepts) : QObject(edit), accepts_(std::move(accepts)) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys with no text or a control character (backspace, Tab, Enter, Escape) and shortcuts
        // (Control or Meta held, whatever text the platform gives them: Ctrl+A may carry "a")
        // are the edit's own business.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
        if (text.isEmpty() || text.at(0).isNull() || text.at(0).category() == QChar::Other_Control) return false;
        for (const QChar c : text)
            if (!accepts_(c)) return true;
        return false;
    }

private:
    std::function<bool(QChar)> accepts_;
};

}  // namespace

void Vd_Numericos(QWidget* edit) {
    new KeyFilter(edit, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void Vd_Letras(QWidget* edit) {
    new KeyFilter(edit, [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

}  // namespace ore00200
