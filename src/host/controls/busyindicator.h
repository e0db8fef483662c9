#pragma once
// The busy indicator over a window while a long call runs (the suite's ShowAvi): a panel in the
// middle of the window with a moving bar and the text of its kind, and the wait cursor. Kind 1
// is for saving, deleting and closing ("Gravando..."), kind 6 for loads and lookups
// ("Consultando..."); any other kind shows "Aguarde...".
// Calls nest: each ActiveShowAvi needs its DeactiveShowAvi; BusyGuard pairs them for a scope, so
// the indicator goes away on success and on error alike.

class QWidget;

namespace host {

void ActiveShowAvi(QWidget* form, int kind);
void DeactiveShowAvi();
/// Whether the indicator is up (for tests and for nested calls).
bool busyIndicatorShown();

class BusyGuard {
public:
    BusyGuard(QWidget* form, int kind) { ActiveShowAvi(form, kind); }
    ~BusyGuard() { DeactiveShowAvi(); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

}  // namespace host
