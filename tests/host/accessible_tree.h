#pragma once
// Walks a window as a screen reader does: the accessible interface of every widget under it
// (hidden pages too), listing the controls a user reaches (focusable widgets and buttons) that
// have no accessible name, and the role each control shows.

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <string>

namespace testing_support {

/// "objectName (class)" of a control for messages.
inline QString describeControl(const QWidget& widget)
{
    return QStringLiteral("%1 (%2)").arg(widget.objectName(), QString::fromLatin1(widget.metaObject()->className()));
}

/// A control a user reaches: it takes the keyboard focus, or it is a button (the navigator's
/// and toolbar's buttons take no focus but are clicked and read out).
inline bool isControl(const QWidget& widget)
{
    // Qt's own inner buttons (a table's corner, a menu bar's overflow) carry no object name and
    // are not reached; the icon buttons of a line edit's actions are (a date's calendar).
    if (qobject_cast<const QAbstractButton*>(&widget))
        return qobject_cast<const QLineEdit*>(widget.parentWidget())
               || (!widget.objectName().isEmpty() && !widget.objectName().startsWith(QLatin1String("qt_")));
    if (!(widget.focusPolicy() & Qt::TabFocus))
        return false;
    // The inner parts of a composite control (a spin box's line edit, a scroll area's viewport)
    // are reached through it and named by it.
    const QWidget* parent = widget.parentWidget();
    return !(parent && parent->focusProxy() == &widget) && widget.focusProxy() == nullptr;
}

/// A name that says something: not empty and not only punctuation (a search button's "...").
inline bool isMeaningfulName(const QString& name)
{
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

/// The controls under `root` whose accessible interface has no meaningful name, joined by
/// commas (empty when all have one).
inline std::string unnamedControls(QWidget& root)
{
    QStringList unnamed;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!isControl(*widget))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || !isMeaningfulName(accessible->text(QAccessible::Name)))
            unnamed << describeControl(*widget);
    }
    return unnamed.join(QStringLiteral(", ")).toStdString();
}

/// The accessible name and role of one widget.
inline std::string accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
}

inline QAccessible::Role accessibleRole(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->role() : QAccessible::NoRole;
}

}  // namespace testing_support
