#pragma once
// The contract between the host shell and a screen module.
//
// A module is a Qt plug-in (a shared library) named after its screen code: libORE00105.so holds
// screen "ORE00105". Its metadata file names it:
//     { "code": "ORE00105", "caption": "Dados do Novo Cliente", "standalone": false }
// "standalone" (default true) says the screen can be opened from the shell's menu with no
// parameters; a screen that only works on what a caller hands it says false.
//
// The host hands the module everything it may use through `open`: the host services and the
// caller's parameter array. A module reaches no host global it was not given.
//
// Ownership and lifetime: the widget `open` returns belongs to the host from then on. Opened from
// the menu it becomes an MDI child of the main window (shown in the window state the module set on
// it, Qt::WindowMaximized or Qt::WindowNoState); opened by another screen through LoadBPL it is
// shown as an application-modal window and LoadBPL returns when it is closed (hidden or
// destroyed). Calling `open` again while its window lives may return the same widget: the host
// then only brings it to the front. `unload` runs before the library is unloaded, after every
// window of the module is gone.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtPlugin>

class QWidget;

namespace data {
class RecordSet;
}

namespace host {

class HostServices;

/// The parameter array a caller hands a module (LoadBPL's second argument): texts, booleans,
/// numbers, and references to the caller's data sources or record sets, which the module reads
/// and edits in place. Build references with `moduleRef`, read them with `paramObject` or
/// `paramRecordSet`.
using ModuleParams = QVariantList;

class ScreenModule {
public:
    virtual ~ScreenModule() = default;

    /// The module's entry point (the suite's IniProc). Returns the window to show, or nullptr
    /// when the module showed nothing (it reported why through the host's error path).
    virtual QWidget* open(HostServices& services, const ModuleParams& params) = 0;

    /// Frees module-level state before the library goes away.
    virtual void unload() {}
};

/// A reference to a caller's object or record set, as an element of ModuleParams.
QVariant moduleRef(QObject* object);
QVariant moduleRef(data::RecordSet* recordSet);

/// Element `index` as a reference of type T; nullptr when absent or of another type.
template <class T>
T* paramObject(const ModuleParams& params, qsizetype index)
{
    if (index < 0 || index >= params.size())
        return nullptr;
    return qobject_cast<T*>(params.at(index).value<QObject*>());
}

/// Element `index` as a record set; nullptr when absent or of another type.
data::RecordSet* paramRecordSet(const ModuleParams& params, qsizetype index);

/// Element `index` as text ("" when absent) and as a flag (false when absent).
QString paramText(const ModuleParams& params, qsizetype index);
bool paramFlag(const ModuleParams& params, qsizetype index);

}  // namespace host

Q_DECLARE_OPAQUE_POINTER(data::RecordSet*)
Q_DECLARE_METATYPE(data::RecordSet*)

#define HOST_SCREEN_MODULE_IID "br.com.encomenda.host.ScreenModule/1.0"
Q_DECLARE_INTERFACE(host::ScreenModule, HOST_SCREEN_MODULE_IID)
