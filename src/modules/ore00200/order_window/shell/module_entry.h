#pragma once
// The screen's entry (IniProc calls CriaLancOrcaFesta): the first call creates the one order
// window, later calls only show it again; closing the window lets the next call build a new one.

namespace host {
class HostServices;
}

namespace ore00200 {

struct ModuleState;
class TfrmEncomenda;

/// Creates the window when none exists and sets its state: maximized on a screen of exactly
/// 640 x 480, normal on any other. Returns the window for the host to show.
TfrmEncomenda* CriaLancOrcaFesta(host::HostServices& services, ModuleState& state);

}  // namespace ore00200
