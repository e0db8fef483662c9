#pragma once
// Binding the order window's form to its record sets, in one place.
//
// The form (cli_ore00200.ui) names on each bound control its field (dataField) and its link
// (the dynamic property "dataLink": "dtsPadrao", "dtsItemOrcaEven", ...), and on each edit
// that is not a plain input its colour (the dynamic property "fieldColour"): "clInfoBk" for a
// field to be filled, "clBtnFace" for a display-only one. Display-only edits keep their state
// when a container is enabled or disabled (HabilitaCampo).

#include <QString>

class QWidget;

namespace ore00200 {

struct EncomendaContext;

inline constexpr const char* CorObrigatoria = "clInfoBk";
inline constexpr const char* CorSomenteLeitura = "clBtnFace";

/// Sets the data source named on every bound control under `root`.
void bindControls(QWidget* root, const EncomendaContext& context);
/// Gives an edit the colour of its role and records it (the "fieldColour" property).
void setFieldColour(QWidget* edit, const char* colour);
/// Applies the colour recorded on every edit under `root`.
void applyFieldColours(QWidget* root);
/// Whether the edit carries the button-face colour of a display-only field.
bool isDisplayOnly(const QWidget* edit);
/// The columns of the grids: list page, items, payment terms, internal observations.
void setupGrids(EncomendaContext& context);

}  // namespace ore00200
