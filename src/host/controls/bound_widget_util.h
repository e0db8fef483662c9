#pragma once
// Small pieces the bound controls share.

#include "host/controls/field_link.h"

#include <QFocusEvent>

namespace host {

/// Sets FieldLink::writing for a scope, so the control's own write is not echoed back.
class WritingGuard {
public:
    explicit WritingGuard(FieldLink& link) : link_(link) { link_.writing = true; }
    ~WritingGuard() { link_.writing = false; }
    WritingGuard(const WritingGuard&) = delete;
    WritingGuard& operator=(const WritingGuard&) = delete;

private:
    FieldLink& link_;
};

/// A focus change inside the window, after which a control runs its exit validator (switching
/// windows or opening a popup is no exit).
inline bool isExit(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

}  // namespace host
