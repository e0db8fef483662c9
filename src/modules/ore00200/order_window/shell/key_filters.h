#pragma once
// Keystroke filters of the order window's code edits: a key the filter refuses never reaches the
// edit (the character is dropped, the rest of the typing goes on). Editing keys without text
// (arrows, Delete, Tab, Enter, Escape, the function keys) always pass.

class QWidget;

namespace ore00200 {

/// Digits and backspace only (the numeric code edits).
void Vd_Numericos(QWidget* edit);
/// Letters and backspace only (the state abbreviation).
void Vd_Letras(QWidget* edit);

}  // namespace ore00200
